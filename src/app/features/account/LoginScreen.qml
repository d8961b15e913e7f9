import QtQuick
import QtQuick.Controls
import Wimsy

// E-mail login, with the way to registration, to a forgotten password and to Google. Signed in,
// the station goes home.
AccountPage {
    id: screen

    // Opened from the account settings to give an anonymous account a real one: the register link
    // then stays among the account's routes.
    property bool fromAccount: false
    readonly property LoginViewModel viewModel: LoginViewModel {}
    readonly property var texts: AppLocalizations.of(screen)

    heading: texts.welcome_back
    subheading: texts.login_info_label

    loading: viewModel.loading
    actionText: texts.register_title
    actionObjectName: "loginRegisterLink"
    onActionClicked: RouterConfiguration.router.push(fromAccount ? "/account/register" : "/register")

    RichTextField {
        objectName: "loginEmail"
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
        objectName: "loginPassword"
        width: parent.width
        iconAsset: "assets/images/ic_password.svg"
        placeholderText: screen.texts.validating_view_password_placeholder
        password: true
        obscured: screen.viewModel.passwordObscured
        errorText: screen.viewModel.passwordErrorText
        onEdited: text => screen.viewModel.passwordChanged(text)
        onObscuredToggled: obscured => screen.viewModel.passwordObscuredChanged(obscured)
        onAccepted: screen.viewModel.login()
    }

    NewsletterCheckBox {
        objectName: "loginNewsletter"
        width: parent.width
        oneLine: true
        text: screen.texts.newsletter_signup_confirm
        checked: screen.viewModel.newsletter
        onToggled: checked => screen.viewModel.newsletterChanged(checked)
    }

    PrimaryButton {
        objectName: "loginButton"
        width: parent.width
        text: screen.texts.login_button_title
        onClicked: screen.viewModel.login()
    }

    LinkButton {
        objectName: "forgotPassword"
        anchors.horizontalCenter: parent.horizontalCenter
        underlined: false
        text: screen.texts.forgot_password_button_title
        onClicked: RouterConfiguration.router.push("/resetPassword")
    }

    OtherLoginOptions {
        visible: screen.viewModel.googleAvailable
        width: parent.width
        title: screen.texts.alternative_logins
        onGoogleClicked: screen.viewModel.googleLogin()
    }

    ListenErrors {
        viewModel: screen.viewModel
        screen: screen
    }

    Connections {
        target: screen.viewModel
        function onAuthEvent() {
            RouterConfiguration.router.go("/home")
        }
    }

    Component.onDestruction: viewModel.dispose()
}
