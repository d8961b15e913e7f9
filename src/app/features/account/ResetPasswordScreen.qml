import QtQuick
import QtQuick.Controls
import Wimsy

// Asks for a new password by e-mail. Sent, the window says so and the screen closes. No overlay
// while the request is on its way: the button waits instead, so a second press sends no second mail.
AccountPage {
    id: screen

    readonly property ResetPasswordViewModel viewModel: ResetPasswordViewModel {}
    readonly property var texts: AppLocalizations.of(screen)

    heading: texts.rest_password_title
    subheading: texts.reset_password_label

    RichTextField {
        objectName: "resetEmail"
        width: parent.width
        iconAsset: "assets/images/ic_email.svg"
        placeholderText: screen.texts.validating_view_email_placeholder
        inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
        errorText: screen.viewModel.emailErrorText
        onEdited: text => screen.viewModel.emailChanged(text)
        onAccepted: screen.viewModel.resetPasword()
    }

    PrimaryButton {
        objectName: "resetButton"
        width: parent.width
        // While the request is on its way the button shows it waits; the view model ignores presses.
        text: screen.viewModel.loading ? "" : screen.texts.reset_button_title
        onClicked: screen.viewModel.resetPasword()

        LoadingIndicator {
            objectName: "resetWaiting"
            anchors.centerIn: parent
            width: parent.height - Style.spacingMedium
            height: width
            running: screen.viewModel.loading
            visible: running
        }
    }

    ListenErrors {
        viewModel: screen.viewModel
        screen: screen
    }

    Connections {
        target: screen.viewModel
        function onResetDone() {
            Dialogs.showMessage(screen, screen.texts.reset_passsword_message)
            if (screen.StackView.status === StackView.Active)
                RouterConfiguration.router.pop()
        }
    }

    Component.onDestruction: viewModel.dispose()
}
