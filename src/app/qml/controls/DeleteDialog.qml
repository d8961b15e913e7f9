import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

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
    padding: 16
    background: Rectangle {
        color: "#FFFFFF"
        radius: 12
    }

    contentItem: ColumnLayout {
        spacing: 10

        ToolButton {
            objectName: "closeButton"
            Layout.alignment: Qt.AlignRight
            text: "✕"
            onClicked: dialog.close()
        }
        Label {
            Layout.fillWidth: true
            text: dialog.title
            font.bold: true
            font.pixelSize: 16
            color: "#424450"
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Label {
            Layout.fillWidth: true
            text: dialog.text
            color: "#424450"
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Button {
            objectName: "yesButton"
            Layout.fillWidth: true
            text: dialog.yesText
            highlighted: true
            onClicked: dialog.onConfirm()
        }
        Button {
            objectName: "noButton"
            Layout.fillWidth: true
            flat: true
            text: dialog.noText
            font.underline: true
            onClicked: dialog.onCancel()
        }
    }

    onClosed: destroy()
}
