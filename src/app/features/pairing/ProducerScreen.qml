import QtQuick
import QtQuick.Controls
import Wimsy

// Shows a code (boxes and QR picture) for another device to enter, asks the user when a device
// wants to join, and leaves once the pairing is complete: home for a new user, back to the devices
// with true for one who was signed in. Leaving, for whatever reason, deletes the code.
Page {
    id: screen

    // Inside the settings dialog the screen draws on the dialog's own background.
    property bool inSettings: false

    readonly property ProducerViewModel viewModel: ProducerViewModel {}
    readonly property var texts: AppLocalizations.of(screen)
    readonly property Router router: StackView.view && StackView.view.router ? StackView.view.router
                                                                              : RouterConfiguration.router
    // The open question about a device that asks to join; it goes with the screen.
    property var requestAlert: null

    background: Rectangle { color: screen.inSettings ? "transparent" : Style.primary }

    header: BackTopBar {
        onBack: screen.router.pop()
    }

    ListenErrors {
        viewModel: screen.viewModel
        screen: screen
    }

    ScaffoldWithLoader {
        anchors.fill: parent
        loading: screen.viewModel.loading

        Flickable {
            anchors.fill: parent
            contentHeight: Math.max(height, column.height + 2 * Style.spacingMedium)
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Column {
                id: column
                // Whole pixels: the QR picture inside must not land between two.
                x: Math.round((parent.width - width) / 2)
                y: Math.round(Math.max(Style.spacingMedium, (parent.height - height) / 2 - Style.spacingLarge))
                width: Math.min(parent.width - 2 * Style.spacingLarge, Style.contentMaxWidth)
                spacing: Style.spacingMedium

                Rectangle {
                    objectName: "qrFrame"
                    visible: screen.viewModel.code !== ""
                    x: Math.round((parent.width - width) / 2)
                    width: 200
                    height: 200
                    radius: Style.radiusMedium
                    color: Style.white

                    QrCode {
                        objectName: "qrCode"
                        anchors.fill: parent
                        anchors.margins: 32
                        text: screen.viewModel.code
                    }
                }

                Column {
                    width: parent.width
                    spacing: 2

                    Label {
                        width: parent.width
                        text: screen.texts.create_code_info_label
                        font: Style.bodyBold
                        color: Style.ink
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                    }
                    Label {
                        width: parent.width
                        text: screen.texts.create_code_qr_info_label
                        font: Style.body
                        color: Style.ink
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                    }
                }

                // One box per character of the code, five empty ones before it is known. A code
                // reads left to right in every language, like its QR picture.
                Row {
                    objectName: "codeBoxes"
                    anchors.horizontalCenter: parent.horizontalCenter
                    LayoutMirroring.enabled: false
                    LayoutMirroring.childrenInherit: true
                    spacing: Style.spacingSmall

                    Repeater {
                        model: screen.viewModel.code !== "" ? screen.viewModel.code.split("") : ["", "", "", "", ""]

                        delegate: Rectangle {
                            required property string modelData
                            required property int index
                            width: 56
                            height: 56
                            radius: Style.radiusSmall
                            color: Style.surface

                            Label {
                                objectName: "codeDigit" + parent.index
                                anchors.centerIn: parent
                                text: parent.modelData
                                font.family: Style.fontFamily
                                font.pixelSize: Style.fontCode
                                font.bold: true
                                color: Style.ink
                            }
                        }
                    }
                }
            }
        }
    }

    function askAboutRequest(deviceName) {
        if (requestAlert)
            requestAlert.close()
        requestAlert = Dialogs.showAlert(screen, texts.info_message_title,
            AppLocalizations.formatStringWithOneArgument(texts.pairing_message, deviceName), [
                { title: texts.pairing_action_confirm, onPressed: function (dialog) {
                    dialog.close()
                    screen.viewModel.confirmPairing()
                } },
                { title: texts.pairing_action_decline, onPressed: function (dialog) {
                    dialog.close()
                    screen.viewModel.declinePairing()
                } }
            ])
        if (requestAlert)
            requestAlert.closed.connect(function () { screen.requestAlert = null })
    }

    Connections {
        target: screen.viewModel
        function onPairingRequested(deviceName) {
            screen.askAboutRequest(deviceName)
        }
        function onPairingCompleted(returnToCaller) {
            if (returnToCaller)
                screen.router.pop(true)
            else
                RouterConfiguration.router.go("/home")
        }
    }

    Component.onCompleted: viewModel.getPairingCode()
    Component.onDestruction: {
        if (requestAlert)
            requestAlert.close()
        viewModel.dispose()
    }
}
