import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wimsy

// The common yes/no confirmation. The actions close the dialog themselves.
Popup {
    id: dialog

    property string title
    property string text
    property string yesText: "Yes"
    property string noText: "No"
    property var onConfirm: function () { dialog.close() }
    property var onCancel: function () { dialog.close() }

    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(456, (parent ? parent.width : 456) - 32)
    padding: Style.spacingLarge

    Overlay.modal: Rectangle {
        color: Style.scrim
    }

    // A popup lives in the window's overlay, outside the screens' mirrored tree: it follows the
    // language's direction itself.
    background: Rectangle {
        color: Style.surface
        radius: Style.radiusMedium
        LayoutMirroring.enabled: Qt.application.layoutDirection === Qt.RightToLeft
        LayoutMirroring.childrenInherit: true
    }

    contentItem: ColumnLayout {
        spacing: Style.spacingSmall
        LayoutMirroring.enabled: Qt.application.layoutDirection === Qt.RightToLeft
        LayoutMirroring.childrenInherit: true

        CloseButton {
            objectName: "closeButton"
            Layout.alignment: Qt.AlignRight
            onClicked: dialog.close()
        }
        Label {
            Layout.fillWidth: true
            text: dialog.title
            font: Style.headline
            color: Style.ink
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Label {
            Layout.fillWidth: true
            Layout.bottomMargin: Style.spacingSmall
            text: dialog.text
            font: Style.body
            color: Style.ink
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        PrimaryButton {
            objectName: "yesButton"
            Layout.fillWidth: true
            text: dialog.yesText
            onClicked: dialog.onConfirm()
        }
        LinkButton {
            objectName: "noButton"
            Layout.alignment: Qt.AlignHCenter
            text: dialog.noText
            onClicked: dialog.onCancel()
        }
    }

    onClosed: destroy()
}
