import QtQuick
import QtQuick.Controls
import Wimsy

// The first page of the settings: the account, its devices and children, help, and what is known
// about the application. Two columns of rows, one in a narrow window. A help link the deployment
// leaves empty is not shown.
Page {
    id: screen

    readonly property SettingsViewModel viewModel: SettingsViewModel {}
    readonly property var texts: AppLocalizations.of(screen)
    readonly property Router router: StackView.view && StackView.view.router ? StackView.view.router
                                                                              : SettingsRouterConfiguration.router
    readonly property int columns: Style.windowWidth < Style.narrowWidth ? 1 : 2
    readonly property real tileWidth: (list.width - (columns - 1) * Style.spacingSmall) / columns

    background: Item {}

    header: SettingsTopBar {
        title: screen.texts.settings_title
        showBack: false
        showClose: true
        onCloseClicked: Dialogs.closeDialogOf(screen)
    }

    Flickable {
        id: list
        anchors.fill: parent
        anchors.topMargin: Style.spacingSmall
        contentHeight: column.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            width: list.width
            spacing: Style.spacingMedium

            Grid {
                columns: screen.columns
                spacing: Style.spacingSmall

                SettingsMenuTile {
                    objectName: "settingsAccount"
                    width: screen.tileWidth
                    iconAsset: "assets/images/ic_account.svg"
                    title: screen.texts.settings_account
                    onClicked: screen.router.push("/settings/account")
                }
                SettingsMenuTile {
                    objectName: "settingsDevices"
                    width: screen.tileWidth
                    iconAsset: "assets/images/ic_devices.svg"
                    title: screen.texts.settings_added_devices
                    onClicked: screen.router.push("/settings/devices")
                }
                SettingsMenuTile {
                    objectName: "settingsSubjects"
                    width: screen.tileWidth
                    iconAsset: "assets/images/ic_children.svg"
                    title: screen.texts.master_subject_picker_title
                    onClicked: screen.router.push("/settings/subjects")
                }
                SettingsMenuTile {
                    objectName: "settingsHowTo"
                    width: screen.tileWidth
                    visible: screen.viewModel.hasHowTo
                    iconAsset: "assets/images/ic_how_to_use.svg"
                    title: screen.texts.tips_title
                    onClicked: screen.viewModel.openHowTo()
                }
            }

            Label {
                objectName: "settingsAbout"
                width: parent.width
                topPadding: Style.spacingSmall
                text: screen.texts.settings_info
                font: Style.bodyBold
                color: Style.ink
                horizontalAlignment: Text.AlignLeft
            }

            Grid {
                columns: screen.columns
                spacing: Style.spacingSmall

                SettingsMenuTile {
                    objectName: "settingsContact"
                    width: screen.tileWidth
                    visible: screen.viewModel.hasContact
                    iconAsset: "assets/images/ic_contact_us.svg"
                    title: screen.texts.contact_us
                    onClicked: screen.viewModel.openContact()
                }
                SettingsMenuTile {
                    objectName: "settingsFollow"
                    width: screen.tileWidth
                    visible: screen.viewModel.hasSocial
                    iconAsset: "assets/images/ic_follow_us.svg"
                    title: screen.texts.wimsy_dashboard_socials_button
                    onClicked: screen.viewModel.openSocial()
                }
                SettingsMenuTile {
                    objectName: "settingsVersion"
                    width: screen.tileWidth
                    visible: screen.viewModel.version !== ""
                    iconAsset: "assets/images/ic_app_version.svg"
                    title: screen.texts.app_version
                    value: screen.viewModel.version
                    showArrow: false
                    // Nothing to open: the row only tells.
                    hoverEnabled: false
                    focusPolicy: Qt.NoFocus
                }
            }
        }
    }
}
