import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Wimsy

// A new child, or one to edit: which picture (four stock ones, or a photo from the computer),
// and the name. Both the close button and a successful save close it with `result` true, so the
// list behind it loads again. A failed save keeps everything as it was for another try.
DialogFrame {
    id: dialog

    // The child as the subjects page lists it, or null for a new one.
    property var subject: null
    property bool result: false
    readonly property SubjectDetailViewModel viewModel: SubjectDetailViewModel {}
    readonly property var texts: AppLocalizations.of(dialog.contentItem)
    readonly property real avatarSize: 130

    objectName: "subjectDetailDialog"
    title: viewModel.isNew ? texts.new_subject : texts.edit_slave_button_title
    closePolicy: Popup.CloseOnEscape
    onCloseClicked: result = true

    SwipeView {
        id: carousel
        objectName: "avatarCarousel"
        // Set once the pages are in place: adding them moves the current page by itself.
        property bool ready: false
        width: parent.width
        height: dialog.avatarSize + Style.spacingSmall
        clip: true
        onCurrentIndexChanged: {
            if (ready)
                dialog.viewModel.avatarIndex = currentIndex
        }

        Item {
            AssetImage {
                anchors.centerIn: parent
                asset: "assets/images/avatar1.svg"
                size: dialog.avatarSize
            }
        }
        Item {
            AssetImage {
                anchors.centerIn: parent
                asset: "assets/images/avatar2.svg"
                size: dialog.avatarSize
            }
        }
        Item {
            AssetImage {
                anchors.centerIn: parent
                asset: "assets/images/avatar3.svg"
                size: dialog.avatarSize
            }
        }
        Item {
            AssetImage {
                anchors.centerIn: parent
                asset: "assets/images/avatar4.svg"
                size: dialog.avatarSize
            }
        }
        Item {
            Rectangle {
                anchors.centerIn: parent
                width: dialog.avatarSize
                height: dialog.avatarSize
                radius: width / 2
                color: Style.mist

                AssetImage {
                    anchors.centerIn: parent
                    visible: dialog.viewModel.photoSource === "" || photo.status !== Image.Ready
                    asset: "assets/images/avatar5.svg"
                    size: dialog.avatarSize
                }
                Image {
                    id: photo
                    objectName: "subjectPhoto"
                    anchors.fill: parent
                    source: dialog.viewModel.photoSource
                    sourceSize.width: dialog.avatarSize * 2
                    sourceSize.height: dialog.avatarSize * 2
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    cache: false
                }
            }
        }
    }

    // One dot per page, the current one larger; a dot turns to its page.
    Row {
        objectName: "avatarDots"
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: Style.spacingSmall
        Repeater {
            model: 5
            delegate: Rectangle {
                required property int index
                readonly property bool current: index === carousel.currentIndex
                anchors.verticalCenter: parent.verticalCenter
                width: current ? 12 : 8
                height: width
                radius: width / 2
                color: current ? Style.tealDark : Style.silver
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -6
                    onClicked: carousel.currentIndex = parent.index
                }
            }
        }
    }

    LinkButton {
        objectName: "uploadPhotoButton"
        anchors.horizontalCenter: parent.horizontalCenter
        text: dialog.texts.upload_file_from_gallery
        onClicked: photoChooser.open()
    }

    RichTextField {
        id: nameField
        objectName: "subjectNameField"
        width: parent.width
        placeholderText: dialog.texts.placeholder_child_name
        text: dialog.viewModel.name
        maximumLength: 100
        input.horizontalAlignment: TextInput.AlignHCenter
        onEdited: text => dialog.viewModel.setName(text)
        onAccepted: dialog.viewModel.save()
    }

    PrimaryButton {
        objectName: "subjectSaveButton"
        width: parent.width
        text: dialog.texts.confirm_button_title
        onClicked: dialog.viewModel.save()
    }

    // The progress over the dialog while saving.
    Rectangle {
        objectName: "subjectDetailLoading"
        parent: dialog.background
        anchors.fill: parent
        radius: Style.radiusMedium
        visible: dialog.viewModel.loading
        color: Style.loadingVeil
        z: 10
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
        }
        LoadingIndicator {
            anchors.centerIn: parent
            running: parent.visible
        }
    }

    FileDialog {
        id: photoChooser
        currentFolder: dialog.viewModel.picturesFolder
        nameFilters: dialog.viewModel.pictureFilters
        fileMode: FileDialog.OpenFile
        onAccepted: dialog.viewModel.pickPhoto(selectedFile.toString())
    }

    Connections {
        target: dialog.viewModel
        function onError(error) {
            Dialogs.handleError(dialog.contentItem, error)
        }
        function onSaved() {
            dialog.result = true
            dialog.close()
        }
        function onSubjectChanged() {
            if (carousel.ready)
                carousel.currentIndex = dialog.viewModel.avatarIndex
        }
    }

    // The carousel starts on the subject's picture.
    Component.onCompleted: {
        viewModel.start(subject || {})
        carousel.currentIndex = viewModel.avatarIndex
        carousel.ready = true
    }
    onClosed: viewModel.dispose()
}
