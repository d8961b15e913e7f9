import QtQuick
import QtQuick.Controls
import Wimsy

// Where the user enters the code another device shows. Each complete code is tried at once; while
// the other device's user decides, "Confirming pairing..." covers the content but not the back
// arrow, so the wait can always be left.
Page {
    id: screen

    readonly property ConsumerViewModel viewModel: ConsumerViewModel {}
    readonly property var texts: AppLocalizations.of(screen)
    readonly property Router router: StackView.view && StackView.view.router ? StackView.view.router
                                                                              : RouterConfiguration.router
    property var declinedAlert: null

    background: Rectangle { color: Style.primary }

    header: BackTopBar {
        onBack: screen.router.pop()
    }

    ListenErrors {
        viewModel: screen.viewModel
        screen: screen
    }

    ScaffoldWithLoader {
        anchors.fill: parent
        loading: screen.viewModel.loading || screen.viewModel.waiting
        message: screen.texts.activity_pairing

        Flickable {
            anchors.fill: parent
            contentHeight: Math.max(height, column.height + 2 * Style.spacingMedium)
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Column {
                id: column
                anchors.horizontalCenter: parent.horizontalCenter
                y: Math.max(Style.spacingMedium, (parent.height - height) / 2 - Style.spacingHuge)
                width: Math.min(parent.width - 2 * Style.spacingLarge, Style.contentMaxWidth)
                spacing: Style.spacingLarge

                AssetImage {
                    anchors.horizontalCenter: parent.horizontalCenter
                    asset: "assets/images/scan_qr.svg"
                    width: 240
                    height: 180
                }

                Label {
                    objectName: "consumerTitle"
                    width: parent.width
                    text: screen.texts.enter_code_from_other_device
                    font: Style.title
                    color: Style.ink
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }

                FiveDigitsField {
                    objectName: "codeField"
                    anchors.horizontalCenter: parent.horizontalCenter
                    onCodeChanged: code => screen.viewModel.codeChanged(code)
                }
            }
        }
    }

    Connections {
        target: screen.viewModel
        function onPairingDeclined() {
            screen.declinedAlert = Dialogs.showAlert(screen, screen.texts.info_message_title,
                screen.texts.pairing_declined_message, [
                    { title: screen.texts.confirm_button_title, onPressed: function (dialog) {
                        dialog.close()
                        screen.viewModel.stopPairing()
                        RouterConfiguration.router.go("/auth")
                    } }
                ])
            if (screen.declinedAlert)
                screen.declinedAlert.closed.connect(function () { screen.declinedAlert = null })
        }
        function onPaired() {
            RouterConfiguration.router.go("/home")
        }
    }

    Component.onDestruction: {
        if (declinedAlert)
            declinedAlert.close()
        viewModel.dispose()
    }
}
