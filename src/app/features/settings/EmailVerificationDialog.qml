import QtQuick
import QtQuick.Controls
import Wimsy

// Asks the backend for the mail that confirms the address, with the newsletter choice. Closes
// itself once the mail is on its way (`verified` then tells the page to read the account again).
DialogFrame {
    id: dialog

    property string email
    property bool verified: false
    readonly property EmailVerificationViewModel viewModel: EmailVerificationViewModel {}
    readonly property var texts: AppLocalizations.of(dialog.contentItem)

    objectName: "emailVerificationDialog"
    title: texts.verify_email_title
    closePolicy: Popup.CloseOnEscape

    Label {
        width: parent.width
        text: dialog.texts.verify_email_subtitle
        font: Style.body
        color: Style.ink
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }

    Rectangle {
        width: parent.width
        height: Style.controlHeight
        radius: Style.radiusMedium
        color: Style.mist
        Label {
            objectName: "verificationEmail"
            anchors.fill: parent
            anchors.leftMargin: Style.spacingMedium
            anchors.rightMargin: Style.spacingMedium
            text: dialog.email
            font: Style.bodyBold
            color: Style.ink
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideMiddle
        }
    }

    NewsletterCheckBox {
        objectName: "verificationNewsletter"
        width: parent.width
        text: dialog.texts.newsletter_signup_confirm
        checked: dialog.viewModel.newsletter
        onToggled: checked => dialog.viewModel.newsletter = checked
    }

    PrimaryButton {
        objectName: "verificationButton"
        width: parent.width
        text: dialog.texts.verify
        enabled: !dialog.viewModel.loading
        onClicked: dialog.viewModel.verifyEmail()
    }

    LoadingIndicator {
        anchors.horizontalCenter: parent.horizontalCenter
        visible: dialog.viewModel.loading
        running: visible
    }

    Connections {
        target: dialog.viewModel
        function onError(error) {
            Dialogs.handleError(dialog.contentItem, error)
        }
        function onDone() {
            dialog.verified = true
            dialog.close()
        }
    }

    onClosed: viewModel.dispose()
}
