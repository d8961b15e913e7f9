import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Wimsy

// The helpdesk over the window: a title with the close button, the scripted help chat, and the
// feedback form under it (e-mail when the account has no address, the message with an optional
// picture, send). Sent feedback is acknowledged with a thank-you dialog, whose closing closes the
// helpdesk too. Escape and the close button close it; a tap outside does not, so a half-written
// message is not lost by a stray click.
DialogFrame {
    id: dialog

    readonly property HelpdeskViewModel viewModel: HelpdeskViewModel {}

    function scrollToEnd() {
        scrollAnimation.stop()
        scrollAnimation.to = Math.max(0, chat.contentHeight - chat.height)
        scrollAnimation.start()
    }

    function showThanks() {
        const texts = AppLocalizations.of(content)
        const thanks = Dialogs.showAlert(content, texts.feedback_success_title, texts.feedback_success_message,
                                         [{ title: texts.confirm_button_title, onPressed: function (alert) { alert.close() } }],
                                         "assets/anim/anim_feedback_success.json")
        if (thanks)
            thanks.closed.connect(dialog.close)
        else
            dialog.close()
    }

    maxWidth: 1024
    implicitHeight: 850
    padding: Style.spacingMedium
    topPadding: Style.spacingMedium
    closePolicy: Popup.CloseOnEscape
    // The close button sits in the header: in the frame's corner it would lie under the frame's
    // scrolling content, which takes the presses there.
    showCloseButton: false

    Binding {
        target: dialog.viewModel
        property: "dialogWidth"
        value: dialog.width
    }

    Connections {
        target: dialog.viewModel
        function onFeedbackSent() {
            dialog.showThanks()
        }
    }

    Item {
        id: content
        objectName: "helpdeskDialog"
        width: dialog.innerWidth
        height: dialog.availableHeight

        readonly property var texts: AppLocalizations.of(content)

        ListenErrors {
            viewModel: dialog.viewModel
            screen: content
        }

        Item {
            id: header
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            height: titles.height + Style.spacingSmall

            Column {
                id: titles
                anchors.left: parent.left
                anchors.right: closeButton.left
                anchors.leftMargin: Style.spacingSmall
                anchors.rightMargin: Style.spacingSmall
                spacing: Style.spacingTiny

                Text {
                    objectName: "helpdeskTitle"
                    width: parent.width
                    text: content.texts.settings_help_desk
                    font: Style.headline
                    color: Style.ink
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                }
                Text {
                    objectName: "helpdeskSubtitle"
                    width: parent.width
                    text: content.texts.helpdesk_subtitle
                    font: Style.body
                    color: Style.inkSecondary
                    horizontalAlignment: Text.AlignLeft
                    wrapMode: Text.Wrap
                }
            }

            CloseButton {
                id: closeButton
                objectName: "helpdeskClose"
                anchors.right: parent.right
                anchors.top: parent.top
                Accessible.name: "close"
                onClicked: dialog.close()
            }
        }

        Rectangle {
            id: divider
            anchors.top: header.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            height: 1
            color: Style.divider
        }

        Rectangle {
            id: chatPanel
            anchors.top: divider.bottom
            anchors.topMargin: Style.spacingMedium
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: form.top
            anchors.bottomMargin: Style.spacingMedium
            radius: Style.radiusMedium
            color: Style.tealDark

            Flickable {
                id: chat
                objectName: "helpdeskChat"
                anchors.fill: parent
                anchors.margins: Style.spacingMedium
                contentHeight: rows.height
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                // Every change of the conversation ends in view.
                onContentHeightChanged: dialog.scrollToEnd()
                onHeightChanged: dialog.scrollToEnd()

                NumberAnimation {
                    id: scrollAnimation
                    target: chat
                    property: "contentY"
                    duration: 300
                    easing.type: Easing.OutCubic
                }

                Column {
                    id: rows
                    width: chat.width
                    spacing: Style.spacingSmall

                    Repeater {
                        model: dialog.viewModel.rows
                        delegate: Row {
                            id: chatRow
                            required property var modelData
                            width: rows.width
                            spacing: Style.spacingSmall

                            Repeater {
                                model: chatRow.modelData
                                delegate: ChatEntry {
                                    required property var modelData
                                    entryIndex: modelData
                                    entry: dialog.viewModel.messages[modelData]
                                    width: (chatRow.width - chatRow.spacing * (chatRow.modelData.length - 1))
                                           / chatRow.modelData.length
                                    height: implicitHeight
                                    yesText: content.texts.yes_button_title
                                    noText: content.texts.no_button_title
                                    onOptionTapped: function (index) { dialog.viewModel.answerClicked(index) }
                                    onConfirmationAnswered: function (helpful) { dialog.viewModel.confirmationClicked(helpful) }
                                }
                            }
                        }
                    }
                }
            }
        }

        Column {
            id: form
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            spacing: Style.spacingSmall

            RichTextField {
                objectName: "helpdeskEmail"
                width: parent.width
                visible: dialog.viewModel.emailRequired
                placeholderText: content.texts.validating_view_email_title
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                onEdited: function (text) { dialog.viewModel.emailChanged(text) }
            }

            Row {
                width: parent.width
                spacing: Style.spacingSmall

                Rectangle {
                    id: messageBox
                    width: parent.width - sendButton.width - parent.spacing
                    height: Math.max(Style.controlHeight, thumbnail.visible ? thumbnail.height + 2 * Style.spacingSmall : 0,
                                     Math.min(messageInput.implicitHeight, 120))
                    radius: Style.radiusLarge
                    color: Style.mist

                    Item {
                        id: thumbnail
                        objectName: "helpdeskThumbnail"
                        anchors.left: parent.left
                        anchors.leftMargin: Style.spacingSmall
                        anchors.verticalCenter: parent.verticalCenter
                        width: 80
                        // The picture's own proportions, at most as high as it is wide.
                        height: picture.implicitWidth > 0 ? Math.max(40, Math.min(80, 80 * picture.implicitHeight / picture.implicitWidth)) : 60
                        visible: dialog.viewModel.imagePath !== ""

                        Image {
                            id: picture
                            anchors.fill: parent
                            source: dialog.viewModel.imagePath !== "" ? "file://" + dialog.viewModel.imagePath : ""
                            sourceSize.width: 160
                            fillMode: Image.PreserveAspectCrop
                            clip: true
                            asynchronous: true
                        }

                        IconButton {
                            objectName: "helpdeskDeleteImage"
                            anchors.top: parent.top
                            anchors.right: parent.right
                            anchors.margins: -6
                            asset: "assets/images/close_button.svg"
                            iconSize: 22
                            Accessible.name: "remove picture"
                            onClicked: dialog.viewModel.deleteImage()
                        }
                    }

                    ScrollView {
                        anchors.left: thumbnail.visible ? thumbnail.right : parent.left
                        anchors.right: attachButton.left
                        anchors.top: parent.top
                        anchors.bottom: parent.bottom
                        anchors.leftMargin: Style.spacingSmall

                        TextArea {
                            id: messageInput
                            objectName: "helpdeskMessage"
                            placeholderText: content.texts.message
                            placeholderTextColor: Style.inkSecondary
                            font: Style.body
                            color: Style.ink
                            wrapMode: TextEdit.Wrap
                            topPadding: 14
                            bottomPadding: 14
                            background: null
                            onTextChanged: dialog.viewModel.messageChanged(text)
                        }
                    }

                    IconButton {
                        id: attachButton
                        objectName: "helpdeskAttach"
                        anchors.right: parent.right
                        anchors.rightMargin: Style.spacingSmall
                        anchors.verticalCenter: parent.verticalCenter
                        asset: "assets/images/ic_chatbot_attachment.svg"
                        iconSize: 32
                        Accessible.name: "attach picture"
                        onClicked: pictureChooser.open()
                    }
                }

                Item {
                    id: sendButton
                    width: Style.roundButtonSize
                    height: messageBox.height

                    IconButton {
                        objectName: "helpdeskSend"
                        anchors.centerIn: parent
                        visible: !dialog.viewModel.sending
                        asset: "assets/images/ic_send_message.svg"
                        iconSize: Style.roundButtonSize
                        mirrorsInRightToLeft: true
                        Accessible.name: "send"
                        onClicked: dialog.viewModel.sendFeedback()
                    }

                    LoadingIndicator {
                        anchors.centerIn: parent
                        width: 32
                        height: 32
                        visible: dialog.viewModel.sending
                        running: visible
                    }
                }
            }
        }
    }

    FileDialog {
        id: pictureChooser
        currentFolder: dialog.viewModel.picturesFolder
        nameFilters: dialog.viewModel.pictureFilters
        fileMode: FileDialog.OpenFile
        onAccepted: dialog.viewModel.pickImage(selectedFile.toString())
    }

    Component.onCompleted: viewModel.load()
    Component.onDestruction: viewModel.dispose()
}
