import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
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
        implicitHeight: column.implicitHeight
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: parent.width
            spacing: 0

            Loader {
                Layout.fillWidth: true
                Layout.preferredHeight: 170
                active: dialog.animation !== ""
                visible: active
                sourceComponent: LottieAnimation {
                    source: dialog.animation ? "qrc:/qt/qml/Wimsy/" + dialog.animation : ""
                    loops: LottieAnimation.Infinite
                    autoPlay: true
                    anchors.centerIn: parent
                }
            }

            Label {
                objectName: "dialogTitle"
                Layout.fillWidth: true
                text: dialog.title
                font.bold: true
                font.pixelSize: 16
                color: "#424450"
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }

            Label {
                objectName: "dialogMessage"
                Layout.fillWidth: true
                Layout.topMargin: 8
                visible: dialog.message !== ""
                text: dialog.message
                color: "#424450"
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }

            Repeater {
                model: dialog.buttons
                delegate: Button {
                    required property var modelData
                    required property int index
                    objectName: "dialogButton" + index
                    Layout.fillWidth: true
                    Layout.topMargin: 10
                    text: modelData.title
                    highlighted: true
                    onClicked: {
                        dialog.buttonPressed(index)
                        if (modelData.onPressed)
                            modelData.onPressed(dialog)
                        else
                            dialog.close()
                    }
                }
            }
        }
    }

    onClosed: destroy()
}
