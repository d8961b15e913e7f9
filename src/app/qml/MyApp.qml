import QtQuick
import QtQuick.Controls
import Wimsy

// The window's root. The routers and their screens come in here as they are built.
Item {
    id: root

    // Arabic and Hebrew read right to left: every screen below mirrors with the chosen language.
    LayoutMirroring.enabled: AppLocalizations.rightToLeft
    LayoutMirroring.childrenInherit: true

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

    // Until the routes exist, "wimsy-lite --logs" opens the log viewer ("/logs") over the start page.
    Loader {
        anchors.fill: parent
        active: Qt.application.arguments.indexOf("--logs") !== -1
        sourceComponent: Component {
            AppLogsScreen {}
        }
    }
}
