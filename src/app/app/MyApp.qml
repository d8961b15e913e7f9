import QtQuick
import QtQuick.Controls
import Wimsy

// The window's root: the root router's screens and the window's message bar (Dialogs.showMessage).
// "wimsy-lite --logs" starts on the log viewer.
Item {
    id: root

    // Arabic and Hebrew read right to left: every screen below mirrors with the chosen language.
    LayoutMirroring.enabled: AppLocalizations.rightToLeft
    LayoutMirroring.childrenInherit: true

    // Screens scale against the 1024 x 750 reference window.
    Binding { target: Style; property: "windowWidth"; value: root.width }
    Binding { target: Style; property: "windowHeight"; value: root.height }

    Rectangle {
        anchors.fill: parent
        color: Style.surface
    }

    function showMessage(text) {
        messageBar.show(text)
    }

    // A clicked clip notification: the recordings dialog over the current screen, playing the clip.
    function openRecording(subjectId, videoId) {
        Dialogs.openDialog(root, "/records", { subjectId: subjectId, videoId: videoId })
    }

    RouterView {
        objectName: "rootRouterView"
        anchors.fill: parent
        router: RouterConfiguration.router
    }

    MessageBar {
        id: messageBar
        objectName: "mainMessageBar"
    }

    Component.onCompleted: {
        const startsOnLogs = Qt.application.arguments.indexOf("--logs") !== -1
        RouterConfiguration.router.go(startsOnLogs ? "/logs" : "/")
    }
}
