import QtQuick
import QtQuick.Controls
import Wimsy

// Wraps a screen's content; while `loading` is true a translucent layer with the loading indicator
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
        color: Style.loadingVeil
        z: 1

        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            preventStealing: true
            onWheel: wheel => wheel.accepted = true
        }

        LoadingIndicator {
            anchors.centerIn: parent
            running: scaffold.loading
        }
    }
}
