import QtQuick
import QtQuick.Controls

// Wraps a screen's content; while `loading` is true a translucent layer with a progress indicator
// covers it and takes every input.
Item {
    id: scaffold

    property bool loading: false
    default property alias content: container.data

    Item {
        id: container
        anchors.fill: parent
    }

    Rectangle {
        objectName: "loadingOverlay"
        anchors.fill: parent
        visible: scaffold.loading
        color: "#80FFFFFF"
        z: 1

        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            preventStealing: true
            onWheel: wheel => wheel.accepted = true
        }

        BusyIndicator {
            anchors.centerIn: parent
            running: scaffold.loading
        }
    }
}
