import QtQuick
import QtQuick.Controls

// The window's root. The routers and their screens come in here as they are built.
Item {
    id: root

    Rectangle {
        anchors.fill: parent
        color: "#FFFFFF"
    }

    Label {
        anchors.centerIn: parent
        text: "Wimsy Lite"
        font.pixelSize: 32
        font.bold: true
        color: "#424450"
    }
}
