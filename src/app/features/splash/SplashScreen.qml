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

    background: Rectangle { color: Style.surface }

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: Style.spacingLarge

        AssetImage {
            anchors.horizontalCenter: parent.horizontalCenter
            asset: "assets/images/logo.svg"
            size: Style.scaled(240)
        }

        LoadingIndicator {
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
            font: Style.body
            color: Style.textOnSurface
        }

        PrimaryButton {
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
