import QtQuick
import QtQuick.Controls
import Wimsy

// A new password for the signed-in account: the current one, the new one twice, each with its eye.
// Done, the station says so and the page closes.
Page {
    id: screen

    readonly property ChangePasswordViewModel viewModel: ChangePasswordViewModel {}
    readonly property var texts: AppLocalizations.of(screen)
    readonly property Router router: StackView.view && StackView.view.router ? StackView.view.router
                                                                              : RouterConfiguration.router

    // In the settings dialog the page lies on its pale surface: the fields turn white there.
    readonly property bool inDialog: router !== RouterConfiguration.router
    readonly property color fieldFill: inDialog ? Style.white : Style.mist

    background: Rectangle { color: screen.inDialog ? "transparent" : Style.surface }

    header: SettingsTopBar {
        onBack: screen.router.pop()
    }

    ScaffoldWithLoader {
        anchors.fill: parent
        loading: screen.viewModel.loading

        Flickable {
            id: flickable
            anchors.fill: parent
            contentHeight: Math.max(height, column.height + 2 * Style.spacingMedium)
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: column
                anchors.horizontalCenter: parent.horizontalCenter
                y: Math.max(Style.spacingMedium, (flickable.height - height) / 2)
                width: Math.min(Style.contentMaxWidth, flickable.width - 2 * Style.spacingMedium)
                spacing: Style.spacingMedium

                Label {
                    objectName: "changePasswordTitle"
                    width: parent.width
                    text: screen.texts.change_password_button
                    font: Style.headline
                    color: Style.ink
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
                Label {
                    width: parent.width
                    text: screen.texts.reset_password_label
                    font: Style.body
                    color: Style.inkSecondary
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }

                RichTextField {
                    id: current
                    objectName: "currentPassword"
                    width: parent.width
                    iconAsset: "assets/images/ic_password.svg"
                    placeholderText: screen.texts.validating_view_current_password_title
                    password: true
                    fill: screen.fieldFill
                    obscured: screen.viewModel.currentPasswordObscured
                    onEdited: text => screen.viewModel.currentPasswordChanged(text)
                    onObscuredToggled: obscured => screen.viewModel.currentPasswordObscuredChanged(obscured)
                    onAccepted: newPassword.input.forceActiveFocus()
                }
                RichTextField {
                    id: newPassword
                    objectName: "newPassword"
                    width: parent.width
                    iconAsset: "assets/images/ic_password.svg"
                    placeholderText: screen.texts.validating_view_new_password_title
                    password: true
                    fill: screen.fieldFill
                    obscured: screen.viewModel.newPasswordObscured
                    errorText: screen.viewModel.newPasswordErrorText
                    onEdited: text => screen.viewModel.newPasswordChanged(text)
                    onObscuredToggled: obscured => screen.viewModel.newPasswordObscuredChanged(obscured)
                    onAccepted: repeatPassword.input.forceActiveFocus()
                }
                RichTextField {
                    id: repeatPassword
                    objectName: "repeatPassword"
                    width: parent.width
                    iconAsset: "assets/images/ic_password.svg"
                    placeholderText: screen.texts.validating_view_confirm_new_password_title
                    password: true
                    fill: screen.fieldFill
                    obscured: screen.viewModel.repeatPasswordObscured
                    errorText: screen.viewModel.repeatPasswordErrorText
                    onEdited: text => screen.viewModel.repeatPasswordChanged(text)
                    onObscuredToggled: obscured => screen.viewModel.repeatPasswordObscuredChanged(obscured)
                    onAccepted: screen.viewModel.changePassword()
                }

                PrimaryButton {
                    objectName: "changePasswordButton"
                    width: parent.width
                    text: screen.texts.change_password_button_title
                    onClicked: screen.viewModel.changePassword()
                }
            }
        }
    }

    ListenErrors {
        viewModel: screen.viewModel
        screen: screen
    }

    Connections {
        target: screen.viewModel
        function onDone() {
            const dialog = Dialogs.showAlert(screen, screen.texts.result_title, screen.texts.result_change_password_message, [{
                title: screen.texts.confirm_button_title,
                onPressed: function (d) { d.close() }
            }], "assets/anim/anim_success.json")
            const router = screen.router
            dialog.objectName = "changePasswordDone"
            dialog.closed.connect(function () { router.pop() })
        }
    }

    Component.onCompleted: current.input.forceActiveFocus()
    Component.onDestruction: viewModel.dispose()
}
