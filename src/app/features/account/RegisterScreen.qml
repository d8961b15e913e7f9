import QtQuick
import QtQuick.Controls
import Wimsy

// Registration with e-mail and password (or Google). Registered, the station says so and goes home
// once the user has read it.
AccountPage {
    id: screen

    // Opened from the account settings: the log-in link then stays among the account's routes.
    property bool fromAccount: false
    readonly property RegisterViewModel viewModel: RegisterViewModel {}
    readonly property var texts: AppLocalizations.of(screen)

    heading: texts.create_new_account
    subheading: texts.register_info_label

    loading: viewModel.loading
    actionText: texts.login_title
    actionObjectName: "registerLoginLink"
    onActionClicked: RouterConfiguration.router.push(fromAccount ? "/account/login" : "/login")

    RichTextField {
        objectName: "registerEmail"
        width: parent.width
        iconAsset: "assets/images/ic_email.svg"
        placeholderText: screen.texts.validating_view_email_placeholder
        inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
        errorText: screen.viewModel.emailErrorText
        onEdited: text => screen.viewModel.emailChanged(text)
        onAccepted: password.input.forceActiveFocus()
    }

    RichTextField {
        id: password
        objectName: "registerPassword"
        width: parent.width
        iconAsset: "assets/images/ic_password.svg"
        placeholderText: screen.texts.validating_view_password_placeholder
        password: true
        obscured: screen.viewModel.passwordObscured
        errorText: screen.viewModel.passwordErrorText
        onEdited: text => screen.viewModel.passwordChanged(text)
        onObscuredToggled: obscured => screen.viewModel.passwordObscuredChanged(obscured)
        onAccepted: repeatPassword.input.forceActiveFocus()
    }

    RichTextField {
        id: repeatPassword
        objectName: "registerRepeatPassword"
        width: parent.width
        iconAsset: "assets/images/ic_password.svg"
        placeholderText: screen.texts.validating_view_password_placeholder
        password: true
        obscured: screen.viewModel.repeatPasswordObscured
        errorText: screen.viewModel.repeatPasswordErrorText
        onEdited: text => screen.viewModel.repeatPasswordChanged(text)
        onObscuredToggled: obscured => screen.viewModel.repeatPasswordObscuredChanged(obscured)
        onAccepted: screen.viewModel.registerUser()
    }

    NewsletterCheckBox {
        objectName: "registerNewsletter"
        width: parent.width
        text: screen.texts.newsletter_signup_confirm
        checked: screen.viewModel.newsletter
        onToggled: checked => screen.viewModel.newsletterChanged(checked)
    }

    PrimaryButton {
        objectName: "registerButton"
        width: parent.width
        text: screen.texts.register_button_title
        onClicked: screen.viewModel.registerUser()
    }

    OtherLoginOptions {
        visible: screen.viewModel.googleAvailable
        width: parent.width
        title: screen.texts.alternative_registrations
        onGoogleClicked: screen.viewModel.googleLogin()
    }

    ListenErrors {
        viewModel: screen.viewModel
        screen: screen
    }

    Connections {
        target: screen.viewModel
        // Also after a Google sign-in started here.
        function onAuthEvent() {
            Dialogs.showAlert(screen, screen.texts.dialog_title_2, screen.texts.dialog_subtitle_2, [{
                title: screen.texts.confirm_button_title,
                onPressed: function (dialog) {
                    dialog.close()
                    if (screen.StackView.status === StackView.Active)
                        RouterConfiguration.router.go("/home")
                }
            }], "assets/anim/anim_success.json")
        }
    }

    Component.onDestruction: viewModel.dispose()
}
