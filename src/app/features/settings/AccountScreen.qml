import QtQuick
import QtQuick.Controls
import Wimsy

// The account in the settings: how the user is signed in (the address and whether it is
// confirmed, or a free account), what can be done with it, and the newsletter choice once the
// address is confirmed. Deleting the account ends on the sign-in choice.
Page {
    id: screen

    readonly property AccountScreenViewModel viewModel: AccountScreenViewModel {}
    readonly property var texts: AppLocalizations.of(screen)
    readonly property Router router: StackView.view && StackView.view.router ? StackView.view.router
                                                                              : SettingsRouterConfiguration.router
    readonly property int columns: Style.windowWidth > Style.narrowWidth ? 2 : 1
    readonly property real tileWidth: (column.width - (columns - 1) * Style.spacingSmall) / columns
    // The error dialog on screen, so the way out waits until the parent has read it.
    property var errorDialog: null

    // Sign-in and registration are screens of the window: the settings dialog would cover them.
    function pushOnWindow(path) {
        const root = RouterConfiguration.router
        Dialogs.closeDialogOf(screen)
        root.push(path)
    }

    function leaveToSignIn() {
        const root = RouterConfiguration.router
        const settings = SettingsRouterConfiguration.router
        Dialogs.closeDialogOf(screen)
        settings.go("/")
        root.go("/auth")
    }

    function confirmDelete() {
        const component = Qt.createComponent("qrc:/qt/qml/Wimsy/ui/controls/DeleteDialog.qml")
        const dialog = component.createObject(screen.Window.window.contentItem, {
            objectName: "deleteAccountDialog",
            title: screen.texts.account_delete,
            text: screen.texts.account_delete_popup_info,
            yesText: screen.texts.yes_button_title,
            noText: screen.texts.no_button_title
        })
        dialog.onConfirm = function () {
            dialog.close()
            screen.viewModel.deleteAccount()
        }
        dialog.open()
    }

    function openVerification() {
        const component = Qt.createComponent("EmailVerificationDialog.qml")
        const dialog = component.createObject(screen.Window.window.contentItem, { email: screen.viewModel.email })
        dialog.closed.connect(function () {
            if (dialog.verified)
                screen.viewModel.reload()
            dialog.destroy()
        })
        dialog.open()
    }

    background: Item {}

    header: Column {
        SettingsTopBar {
            width: parent.width
            title: screen.texts.settings_account
            onBack: screen.router.pop()
        }
        Rectangle {
            width: parent.width
            height: 1
            color: Style.divider
        }
    }

    ScaffoldWithLoader {
        anchors.fill: parent
        loading: screen.viewModel.loading

        Flickable {
            id: list
            anchors.fill: parent
            contentHeight: column.height + 2 * Style.spacingMedium
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: column
                y: Style.spacingMedium
                width: list.width
                spacing: Style.spacingMedium
                visible: screen.viewModel.hasUser

                // The address with its mark.
                Rectangle {
                    objectName: "accountEmailBox"
                    visible: screen.viewModel.hasEmail
                    width: parent.width
                    height: Style.controlHeight
                    radius: Style.radiusMedium
                    color: Style.white

                    Label {
                        objectName: "accountEmail"
                        anchors.left: parent.left
                        anchors.leftMargin: Style.spacingMedium
                        anchors.right: emailMark.left
                        anchors.rightMargin: Style.spacingSmall
                        anchors.verticalCenter: parent.verticalCenter
                        text: screen.viewModel.email
                        font: Style.bodyBold
                        color: Style.ink
                        horizontalAlignment: Text.AlignLeft
                        elide: Text.ElideMiddle
                    }
                    AssetImage {
                        id: emailMark
                        objectName: "accountEmailMark"
                        anchors.right: parent.right
                        anchors.rightMargin: Style.spacingMedium
                        anchors.verticalCenter: parent.verticalCenter
                        asset: screen.viewModel.verifiedEmail ? "assets/images/ic_subscription_check.svg"
                                                              : "assets/images/ic_red_cross.svg"
                    }
                }

                Column {
                    objectName: "accountFreeUser"
                    visible: !screen.viewModel.hasEmail
                    width: parent.width
                    leftPadding: Style.spacingMedium
                    rightPadding: Style.spacingMedium
                    spacing: Style.spacingTiny
                    Label {
                        width: parent.width - parent.leftPadding - parent.rightPadding
                        text: screen.texts.logged_in_free_user
                        font: Style.bodyBold
                        color: Style.ink
                        horizontalAlignment: Text.AlignLeft
                        wrapMode: Text.Wrap
                    }
                    Label {
                        width: parent.width - parent.leftPadding - parent.rightPadding
                        text: screen.texts.account_register_proposal
                        font: Style.body
                        color: Style.inkSecondary
                        horizontalAlignment: Text.AlignLeft
                        wrapMode: Text.Wrap
                    }
                }

                Grid {
                    columns: screen.columns
                    spacing: Style.spacingSmall

                    SettingsMenuTile {
                        objectName: "accountChangePassword"
                        visible: screen.viewModel.hasEmail
                        width: screen.tileWidth
                        iconAsset: "assets/images/ic_change_password.svg"
                        title: screen.texts.change_password_button
                        onClicked: screen.router.push("/changePassword")
                    }
                    SettingsMenuTile {
                        objectName: "accountRegister"
                        visible: !screen.viewModel.hasEmail
                        width: screen.tileWidth
                        iconAsset: "assets/images/ic_create_account.svg"
                        title: screen.texts.create_new_account
                        onClicked: screen.pushOnWindow("/account/register")
                    }
                    SettingsMenuTile {
                        objectName: "accountLogin"
                        visible: !screen.viewModel.hasEmail
                        width: screen.tileWidth
                        iconAsset: "assets/images/ic_sign_in.svg"
                        title: screen.texts.log_in
                        onClicked: screen.pushOnWindow("/account/login")
                    }
                    SettingsMenuTile {
                        objectName: "accountDelete"
                        width: screen.tileWidth
                        iconAsset: "assets/images/ic_delete_account.svg"
                        title: screen.texts.account_delete
                        onClicked: screen.confirmDelete()
                    }
                }

                // Confirmed address: the marketing choice.
                Rectangle {
                    objectName: "accountNewsletterRow"
                    visible: screen.viewModel.verifiedEmail
                    width: parent.width
                    height: Math.max(Style.controlHeight, newsletterText.implicitHeight + Style.spacingMedium)
                    radius: Style.radiusMedium
                    color: Style.white

                    Label {
                        id: newsletterText
                        anchors.left: parent.left
                        anchors.leftMargin: Style.spacingMedium
                        anchors.right: newsletterSwitch.left
                        anchors.rightMargin: Style.spacingSmall
                        anchors.verticalCenter: parent.verticalCenter
                        text: screen.texts.marketing_consent_info
                        font: Style.label
                        color: Style.ink
                        horizontalAlignment: Text.AlignLeft
                        wrapMode: Text.Wrap
                    }
                    ToggleSwitch {
                        id: newsletterSwitch
                        objectName: "accountNewsletterSwitch"
                        anchors.right: parent.right
                        anchors.rightMargin: Style.spacingSmall
                        anchors.verticalCenter: parent.verticalCenter
                        checked: screen.viewModel.newsletterAllowed
                        Accessible.name: screen.texts.marketing_consent_info
                        onToggled: screen.viewModel.updateNewsletter(checked)
                    }
                }

                // An address not confirmed yet: the way to confirm it.
                Rectangle {
                    objectName: "accountVerifyRow"
                    visible: screen.viewModel.hasEmail && !screen.viewModel.verifiedEmail
                    width: parent.width
                    height: Math.max(Style.controlHeight, verifyText.implicitHeight + Style.spacingMedium)
                    radius: Style.radiusMedium
                    color: Style.white

                    Label {
                        id: verifyText
                        anchors.left: parent.left
                        anchors.leftMargin: Style.spacingMedium
                        anchors.right: verifyButton.left
                        anchors.rightMargin: Style.spacingSmall
                        anchors.verticalCenter: parent.verticalCenter
                        text: screen.texts.verify_email_info
                        font: Style.label
                        color: Style.ink
                        horizontalAlignment: Text.AlignLeft
                        wrapMode: Text.Wrap
                    }
                    Button {
                        id: verifyButton
                        objectName: "accountVerifyButton"
                        anchors.right: parent.right
                        anchors.rightMargin: Style.spacingSmall
                        anchors.verticalCenter: parent.verticalCenter
                        height: 36
                        flat: true
                        hoverEnabled: true
                        contentItem: Row {
                            spacing: Style.spacingTiny
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: screen.texts.verify
                                font: Style.labelBold
                                color: Style.primaryText
                            }
                            AssetImage {
                                anchors.verticalCenter: parent.verticalCenter
                                asset: "assets/images/ic_arrow_right.svg"
                                size: 20
                                mirrorsInRightToLeft: true
                            }
                        }
                        background: Rectangle {
                            radius: height / 2
                            color: verifyButton.down ? Qt.darker(Style.mist, 1.05) : Style.mist
                            border.width: verifyButton.visualFocus ? 2 : 0
                            border.color: Style.turquoise
                        }
                        onClicked: screen.openVerification()
                    }
                }
            }
        }
    }

    Connections {
        target: screen.viewModel
        function onError(error) {
            if (screen.visible)
                screen.errorDialog = Dialogs.handleError(screen, error)
        }
        // The switch let go of its binding when it was clicked: it shows the account again.
        function onUserChanged() {
            newsletterSwitch.checked = Qt.binding(function () { return screen.viewModel.newsletterAllowed })
        }
        function onLogout() {
            if (screen.errorDialog && screen.errorDialog.visible)
                screen.errorDialog.closed.connect(screen.leaveToSignIn)
            else
                screen.leaveToSignIn()
        }
    }

    // Back from the mail program, where the parent may have confirmed the address.
    Connections {
        target: Qt.application
        function onStateChanged() {
            if (Qt.application.state === Qt.ApplicationActive)
                screen.viewModel.reload()
        }
    }

    Component.onCompleted: viewModel.start()
    Component.onDestruction: viewModel.dispose()
}
