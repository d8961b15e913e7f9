import QtQuick
import QtQuick.Controls
import Wimsy

// Wraps a screen's content; while `loading` is true a translucent layer with the loading indicator
// (and `message`, when given) covers it and takes every input.
Item {
    id: scaffold

    property bool loading: false
    property string message
    default property alias content: container.data

    Item {
        id: container
        anchors.fill: parent
    }

    Rectangle {
        objectName: "loadingOverlay"
        anchors.fill: parent
        visible: scaffold.loading
        color: Style.loadingVeil
        z: 1

        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            preventStealing: true
            onWheel: wheel => wheel.accepted = true
        }

        Column {
            anchors.centerIn: parent
            width: parent.width - 2 * Style.spacingLarge
            spacing: Style.spacingSmall

            LoadingIndicator {
                anchors.horizontalCenter: parent.horizontalCenter
                running: scaffold.loading
            }

            Label {
                objectName: "loadingMessage"
                width: parent.width
                visible: scaffold.message !== ""
                text: scaffold.message
                font: Style.bodyBold
                color: Style.ink
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
        }
    }
}
