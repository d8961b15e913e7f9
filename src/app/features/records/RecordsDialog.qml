import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Wimsy

// The recorded clips over the window: the children that have clips, one child's clips (newest
// first, more as the list is scrolled to its end), ticks for sharing and deleting, and the player.
// Opened with a subject id (and a video id) it shows that child and plays that clip at once.
// Escape and the button at the start of the bar go back: to the list when the clips were picked
// from it, else the dialog closes.
DialogFrame {
    id: dialog

    property string subjectId
    property string videoId

    readonly property var texts: AppLocalizations.of(dialog.contentItem)
    readonly property RecordsViewmodel viewModel: RecordsViewmodel {
        onVideoToPlay: (url) => dialog.openPlayer(url)
    }
    readonly property var screen: viewModel.screenState
    readonly property string kind: screen.kind || "empty"
    readonly property bool hasTicks: kind === "videos" && (screen.selectedIds || []).length > 0

    objectName: "recordsDialog"
    maxWidth: Style.dialogMaxWidth
    implicitHeight: 500
    surface: Style.tealDark
    padding: Style.spacingMedium
    topPadding: Style.spacingSmall
    showCloseButton: false
    closePolicy: Popup.NoAutoClose

    // The back rule: from a child picked in the list back to the list, else close.
    function goBack() {
        if (screen.canGoBack)
            viewModel.selectSubject("")
        else
            dialog.close()
    }

    function openPlayer(url) {
        const player = Dialogs.openDialog(dialog.contentItem, "/records/player", { url: url })
        // The keys come back here, also when a notification opened the player before anything
        // in this dialog had them.
        if (player)
            player.closed.connect(function () { scaffold.forceActiveFocus() })
    }

    function askToDelete() {
        const component = Qt.createComponent("qrc:/qt/qml/Wimsy/ui/controls/DeleteDialog.qml")
        const question = component.createObject(dialog.contentItem, {
            title: texts.warning_title,
            text: AppLocalizations.formatStringWithOneArgument(texts.records_delete_message,
                                                               String(screen.selectedIds.length)),
            yesText: texts.yes_button_title,
            noText: texts.no_button_title
        })
        question.objectName = "recordsDeleteQuestion"
        question.onConfirm = function () {
            viewModel.deleteSelectedVideos()
            question.close()
        }
        question.open()
    }

    function saveSelected() {
        const clips = viewModel.selectedVideoMaps()
        const name = screen.subject ? screen.subject.name : ""
        const named = clips.map(function (clip) {
            return { url: clip.url, fileName: saver.fileNameFor(name, clip.date, clip.time, clip.contentType) }
        })
        if (named.length === 1) {
            saveFileDialog.clips = named
            saveFileDialog.selectedFile = saveFileDialog.currentFolder + "/" + named[0].fileName
            saveFileDialog.open()
        } else {
            saveFolderDialog.clips = named
            saveFolderDialog.open()
        }
    }

    function startSaving(clips, folder, file) {
        saveProgress.open()
        saver.save(clips, folder, file)
    }

    ClipFetcher {
        id: saver
        onSaved: (count) => {
            saveProgress.close()
            Dialogs.showMessage(scaffold, dialog.texts.records_saved)
        }
        onFailed: (reason) => {
            saveProgress.close()
            Dialogs.showError(scaffold, reason)
        }
    }

    FileDialog {
        id: saveFileDialog
        property var clips: []
        objectName: "recordsSaveFileDialog"
        title: dialog.texts.records_save_as
        fileMode: FileDialog.SaveFile
        currentFolder: saver.defaultFolder()
        onAccepted: dialog.startSaving(clips, "", decodeURIComponent(selectedFile.toString().replace(/^file:\/\//, "")))
    }

    FolderDialog {
        id: saveFolderDialog
        property var clips: []
        objectName: "recordsSaveFolderDialog"
        title: dialog.texts.records_save_as
        currentFolder: saver.defaultFolder()
        onAccepted: dialog.startSaving(clips, decodeURIComponent(selectedFolder.toString().replace(/^file:\/\//, "")), "")
    }

    Popup {
        id: saveProgress
        objectName: "recordsSaveProgress"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        closePolicy: Popup.NoAutoClose
        width: 320
        padding: Style.spacingLarge
        background: Rectangle { radius: Style.radiusMedium; color: Style.surface }
        contentItem: Column {
            spacing: Style.spacingMedium
            Label {
                width: parent.width
                text: dialog.texts.records_save_as
                font: Style.bodyBold
                color: Style.ink
                horizontalAlignment: Text.AlignHCenter
            }
            ProgressBar {
                width: parent.width
                from: 0
                to: 1
                value: Math.max(0, saver.progress)
                indeterminate: saver.progress < 0
            }
            // Cancel: nothing of the clips is kept.
            CloseButton {
                objectName: "recordsSaveCancel"
                anchors.horizontalCenter: parent.horizontalCenter
                onClicked: {
                    saver.cancel()
                    saveProgress.close()
                }
            }
        }
    }

    Menu {
        id: shareMenu
        objectName: "recordsShareMenu"
        MenuItem {
            objectName: "recordsCopyLink"
            text: dialog.texts.records_copy_link
            onTriggered: {
                viewModel.copySelectedLinks()
                Dialogs.showMessage(scaffold, dialog.texts.records_link_copied)
            }
        }
        MenuItem {
            objectName: "recordsSaveAs"
            text: dialog.texts.records_save_as
            onTriggered: dialog.saveSelected()
        }
    }

    ScaffoldWithLoader {
        id: scaffold
        width: dialog.innerWidth
        height: dialog.availableHeight
        loading: viewModel.loading
        focus: true

        Keys.onEscapePressed: dialog.goBack()

        ListenErrors {
            viewModel: dialog.viewModel
            screen: scaffold
        }

        // The dialog's own message bar: Dialogs.showMessage finds it here.
        function showMessage(text) {
            messageBar.show(text)
        }

        Column {
            anchors.fill: parent
            spacing: Style.spacingSmall

            Item {
                width: parent.width
                height: Style.roundButtonSize

                IconButton {
                    objectName: "recordsBackButton"
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    width: Style.roundButtonSize
                    height: Style.roundButtonSize
                    padding: (Style.roundButtonSize - Style.iconSize) / 2
                    asset: dialog.screen.canGoBack ? "assets/images/ic_arrow_back_white.svg" : "assets/images/close_button.svg"
                    iconSize: dialog.screen.canGoBack ? Style.iconSize : 28
                    mirrorsInRightToLeft: dialog.screen.canGoBack
                    onClicked: dialog.goBack()
                }

                Label {
                    objectName: "recordsTitle"
                    anchors.centerIn: parent
                    width: parent.width - 4 * Style.roundButtonSize
                    text: dialog.kind === "videos" ? dialog.screen.subject.name : dialog.texts.records_title
                    font: Style.title
                    color: Style.white
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignHCenter
                }

                Row {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    visible: dialog.kind === "videos"
                    spacing: Style.spacingTiny

                    IconButton {
                        id: shareButton
                        objectName: "recordsShareButton"
                        iconSize: Style.iconSize
                        width: Style.roundButtonSize - 8
                        height: Style.roundButtonSize - 8
                        padding: 8
                        enabled: dialog.hasTicks
                        // The picture itself shows the state: no extra fading.
                        opacity: 1
                        asset: enabled ? "assets/images/ic_records_share.svg" : "assets/images/ic_records_share_disabled.svg"
                        onClicked: shareMenu.popup(shareButton, 0, shareButton.height)
                    }
                    IconButton {
                        objectName: "recordsDeleteButton"
                        iconSize: Style.iconSize
                        width: Style.roundButtonSize - 8
                        height: Style.roundButtonSize - 8
                        padding: 8
                        enabled: dialog.hasTicks
                        opacity: 1
                        asset: enabled ? "assets/images/ic_records_delete.svg" : "assets/images/ic_records_delete_disabled.svg"
                        onClicked: dialog.askToDelete()
                    }
                }
            }

            Rectangle {
                width: parent.width
                height: 1
                color: Qt.rgba(1, 1, 1, 0.3)
            }

            Loader {
                id: body
                width: parent.width
                height: parent.height - Style.roundButtonSize - 1 - 2 * parent.spacing
                sourceComponent: dialog.kind === "subjects" ? subjectsList
                               : dialog.kind === "videos" ? videosGrid : emptyView
            }
        }

        MessageBar {
            id: messageBar
            objectName: "recordsMessageBar"
        }
    }

    Component {
        id: emptyView
        Column {
            objectName: "recordsEmpty"
            spacing: Style.spacingMedium
            topPadding: Style.spacingLarge

            AssetImage {
                anchors.horizontalCenter: parent.horizontalCenter
                asset: "assets/images/records_empty_placeholder.svg"
                size: 140
            }
            Label {
                width: parent.width
                text: dialog.texts.records_empty_title
                font: Style.headline
                color: Style.white
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            Label {
                width: parent.width
                text: dialog.texts.records_empty_message
                font: Style.body
                color: Style.white
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            PrimaryButton {
                objectName: "recordsEmptyBack"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width, Style.contentMaxWidth)
                onColour: true
                text: dialog.texts.general_back
                onClicked: dialog.close()
            }
        }
    }

    Component {
        id: subjectsList
        GridView {
            id: grid
            objectName: "recordsSubjects"
            readonly property int columns: Style.windowWidth < 600 ? 1 : 2
            clip: true
            cellWidth: width / columns
            cellHeight: 64
            boundsBehavior: Flickable.StopAtBounds
            model: dialog.screen.subjects || []
            ScrollBar.vertical: ScrollBar {}

            delegate: Item {
                width: grid.cellWidth
                height: grid.cellHeight

                Rectangle {
                    objectName: "recordsSubjectRow"
                    anchors.fill: parent
                    anchors.margins: Style.spacingTiny
                    radius: height / 2
                    color: Qt.rgba(0x18 / 255, 0x99 / 255, 0x8F / 255, 0.4)

                    SubjectAvatar {
                        id: avatar
                        anchors.left: parent.left
                        anchors.leftMargin: Style.spacingMedium
                        anchors.verticalCenter: parent.verticalCenter
                        subject: modelData
                        size: 30
                    }
                    Column {
                        anchors.left: avatar.right
                        anchors.leftMargin: Style.spacingSmall
                        anchors.right: arrow.left
                        anchors.rightMargin: Style.spacingSmall
                        anchors.verticalCenter: parent.verticalCenter
                        Label {
                            width: parent.width
                            text: modelData.name
                            // The line's start in either direction, whatever script the name is in.
                            horizontalAlignment: Text.AlignLeft
                            font: Style.labelBold
                            color: Style.white
                            elide: Text.ElideRight
                        }
                        Label {
                            width: parent.width
                            horizontalAlignment: Text.AlignLeft
                            text: AppLocalizations.formatStringWithOneArgument(dialog.texts.videos_count,
                                                                               String(modelData.videoCount))
                            font: Style.caption
                            color: Style.white
                            elide: Text.ElideRight
                        }
                    }
                    AssetImage {
                        id: arrow
                        anchors.right: parent.right
                        anchors.rightMargin: Style.spacingMedium
                        anchors.verticalCenter: parent.verticalCenter
                        asset: "assets/images/ic_arrow_right.svg"
                        mirrorsInRightToLeft: true
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: viewModel.selectSubject(modelData.uuid)
                    }
                }
            }
        }
    }

    Component {
        id: videosGrid
        GridView {
            id: grid
            objectName: "recordsVideos"
            readonly property int columns: Math.max(1, Math.floor(width / 136))
            clip: true
            cellWidth: width / columns
            cellHeight: cellWidth + 52
            boundsBehavior: Flickable.StopAtBounds
            model: dialog.screen.videos || []
            ScrollBar.vertical: ScrollBar {}

            function loadMoreAtEnd() {
                if (atYEnd && dialog.screen.hasMore && !dialog.screen.isLoadingMore)
                    viewModel.loadMore()
            }
            onAtYEndChanged: loadMoreAtEnd()
            onCountChanged: Qt.callLater(loadMoreAtEnd)

            footer: Item {
                width: grid.width
                height: dialog.screen.isLoadingMore ? 40 : 0
                BusyIndicator {
                    objectName: "recordsLoadingMore"
                    anchors.centerIn: parent
                    width: 28
                    height: 28
                    visible: dialog.screen.isLoadingMore
                    running: visible
                    palette.dark: Style.white
                }
            }

            delegate: Item {
                readonly property bool ticked: (dialog.screen.selectedIds || []).indexOf(modelData.objectUuid) !== -1
                objectName: "recordsClip"
                width: grid.cellWidth
                height: grid.cellHeight

                Rectangle {
                    id: tile
                    objectName: "recordsClipTile"
                    x: Style.spacingTiny
                    y: Style.spacingTiny
                    width: parent.width - 2 * Style.spacingTiny
                    height: width
                    radius: Style.radiusSmall
                    color: Style.black

                    AssetImage {
                        anchors.centerIn: parent
                        asset: "assets/images/ic_records_play.svg"
                        size: 40
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: dialog.openPlayer(modelData.url)
                    }
                    IconButton {
                        objectName: "recordsTick"
                        anchors.top: parent.top
                        anchors.right: parent.right
                        width: 36
                        height: 36
                        padding: 6
                        iconSize: Style.iconSize
                        asset: ticked ? "assets/images/ic_records_selected.svg" : "assets/images/ic_records_unselected.svg"
                        onClicked: viewModel.changeSelected(modelData.objectUuid)
                    }
                }
                Label {
                    objectName: "recordsClipDate"
                    anchors.top: tile.bottom
                    anchors.topMargin: Style.spacingTiny
                    x: tile.x
                    width: tile.width
                    text: modelData.date
                    horizontalAlignment: Text.AlignLeft
                    font: Qt.font({ family: Style.fontFamily, pixelSize: 15, weight: Font.Bold })
                    // Long dates (Arabic, German) shrink to fit rather than lose their end.
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 10
                    color: Style.white
                    elide: Text.ElideRight
                }
                Label {
                    objectName: "recordsClipTime"
                    anchors.top: tile.bottom
                    anchors.topMargin: Style.spacingTiny + 20
                    x: tile.x
                    width: tile.width
                    text: modelData.time
                    horizontalAlignment: Text.AlignLeft
                    font: Style.label
                    color: Style.white
                    elide: Text.ElideRight
                }
            }
        }
    }

    Component.onCompleted: {
        if (subjectId !== "")
            viewModel.open(subjectId, videoId)
    }
    onOpened: scaffold.forceActiveFocus()
    Component.onDestruction: viewModel.dispose()
}
