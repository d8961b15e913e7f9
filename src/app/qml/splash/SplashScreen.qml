import QtQuick
import QtQuick.Controls
import Wimsy

// The first screen: prepares the server settings and this installation's identity, then goes to
// onboarding, the sign-in choice or home. When a step fails it says why and offers to try again,
// so nobody is left in front of a spinner that never ends.
Page {
    id: screen

    readonly property SplashViewModel viewModel: SplashViewModel {}
    readonly property var texts: AppLocalizations.of(screen)

    background: Rectangle { color: "#FFFFFF" }

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 24

        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Wimsy Lite"
            font.pixelSize: 40
            font.bold: true
            color: "#21D5C7"
        }

        BusyIndicator {
            objectName: "splashProgress"
            anchors.horizontalCenter: parent.horizontalCenter
            running: screen.viewModel.failure.length === 0
            visible: running
        }

        Label {
            objectName: "splashFailure"
            width: parent.width
            visible: screen.viewModel.failure.length > 0
            text: screen.viewModel.failure
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 18
            color: "#424450"
        }

        Button {
            objectName: "splashRetry"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: screen.viewModel.failure.length > 0
            text: screen.texts.splash_retry
            onClicked: screen.viewModel.loadSettings()
        }
    }

    Connections {
        target: screen.viewModel
        function onNavigateEvent(path) {
            if (screen.StackView.status === StackView.Active || screen.StackView.view === null)
                RouterConfiguration.router.go(path)
        }
    }

    Component.onCompleted: viewModel.loadSettings()
    Component.onDestruction: viewModel.dispose()
}
