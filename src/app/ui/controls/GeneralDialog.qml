import QtQuick
import QtQuick.Controls
import Wimsy

// The application's standard dialog: optional animation, title, optional message, one full-width
// button per entry of `buttons` ({title, onPressed(dialog)}). A dialog without buttons, or one
// marked `dismissible`, also closes by a tap outside it or Escape (`dismissed` then says so).
Popup {
    id: dialog

    property string title
    property string message
    property var buttons: []
    property string animation
    property bool dismissible: buttons.length === 0
    // Set when a button closed the dialog, so a close without one reads as dismissed.
    property bool _answered: false

    signal buttonPressed(int index)
    signal dismissed()

    modal: true
    focus: true
    closePolicy: dismissible ? Popup.CloseOnEscape | Popup.CloseOnPressOutside : Popup.NoAutoClose
    anchors.centerIn: Overlay.overlay
    width: Math.min(456, (parent ? parent.width : 456) - 32)
    height: Math.min(implicitHeight, (parent ? parent.height : 600) - 32)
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

    contentItem: Flickable {
        LayoutMirroring.enabled: Qt.application.layoutDirection === Qt.RightToLeft
        LayoutMirroring.childrenInherit: true
        implicitHeight: column.height
        contentHeight: column.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        // A plain column: its height is what the wrapped texts really take, so nothing is cut off.
        Column {
            id: column
            width: parent.width

            Item {
                width: parent.width
                height: 170
                visible: dialog.animation !== ""
                Loader {
                    anchors.fill: parent
                    active: parent.visible
                    sourceComponent: LottieView {
                        objectName: "dialogAnimation"
                        asset: dialog.animation
                    }
                }
            }

            Label {
                objectName: "dialogTitle"
                width: parent.width
                text: dialog.title
                font: Style.subtitle
                color: Style.ink
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }

            Label {
                objectName: "dialogMessage"
                width: parent.width
                topPadding: 8
                visible: dialog.message !== ""
                text: dialog.message
                font: Style.body
                color: Style.ink
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }

            Repeater {
                model: dialog.buttons
                delegate: Item {
                    required property var modelData
                    required property int index
                    width: column.width
                    height: button.height + (index === 0 ? Style.spacingLarge : Style.spacingSmall)

                    PrimaryButton {
                        id: button
                        objectName: "dialogButton" + index
                        anchors.bottom: parent.bottom
                        width: parent.width
                        text: modelData.title
                        onClicked: {
                            dialog._answered = true
                            dialog.buttonPressed(index)
                            // The model's copy of an entry loses its function; read the original.
                            const action = dialog.buttons[index].onPressed
                            if (action)
                                action(dialog)
                            else
                                dialog.close()
                        }
                    }
                }
            }
        }
    }

    onClosed: {
        if (!_answered)
            dismissed()
        destroy()
    }
}
