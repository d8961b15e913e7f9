import QtQuick
import QtQuick.Controls
import Qt.labs.lottieqt

// The application's standard dialog: optional animation, title, optional message, one full-width
// button per entry of `buttons` ({title, onPressed(dialog)}).
Popup {
    id: dialog

    property string title
    property string message
    property var buttons: []
    property string animation

    signal buttonPressed(int index)

    modal: true
    focus: true
    closePolicy: Popup.NoAutoClose
    anchors.centerIn: Overlay.overlay
    width: Math.min(456, (parent ? parent.width : 456) - 32)
    height: Math.min(implicitHeight, (parent ? parent.height : 600) - 32)
    padding: 16
    background: Rectangle {
        color: "#FFFFFF"
        radius: 12
    }

    contentItem: Flickable {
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
                    sourceComponent: LottieAnimation {
                        source: "qrc:/qt/qml/Wimsy/" + dialog.animation
                        loops: LottieAnimation.Infinite
                        autoPlay: true
                    }
                }
            }

            Label {
                objectName: "dialogTitle"
                width: parent.width
                text: dialog.title
                font.bold: true
                font.pixelSize: 16
                color: "#424450"
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }

            Label {
                objectName: "dialogMessage"
                width: parent.width
                topPadding: 8
                visible: dialog.message !== ""
                text: dialog.message
                color: "#424450"
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }

            Repeater {
                model: dialog.buttons
                delegate: Item {
                    required property var modelData
                    required property int index
                    width: column.width
                    height: button.height + 10

                    Button {
                        id: button
                        objectName: "dialogButton" + index
                        y: 10
                        width: parent.width
                        text: modelData.title
                        highlighted: true
                        onClicked: {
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

    onClosed: destroy()
}
