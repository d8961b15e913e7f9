import QtQuick
import QtQuick.Controls
import QtMultimedia
import Wimsy

// One clip, played on a black card. The station fetches the signed link itself (the media engine
// does not trust the deployment's own authority) into a private temporary copy, shows how far that
// got, then plays the copy with its own controls: play/pause, a seek bar, elapsed and total time.
// Closing stops the player and removes the copy. A clip that cannot be had shows the error dialog
// and the player closes.
Popup {
    id: dialog

    property string url

    readonly property bool ready: fetcher.localUrl.toString() !== ""

    function timeText(ms) {
        const seconds = Math.max(0, Math.floor(ms / 1000))
        const minutes = Math.floor(seconds / 60)
        const rest = seconds % 60
        return minutes + ":" + (rest < 10 ? "0" : "") + rest
    }

    objectName: "videoPlayerDialog"
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    anchors.centerIn: Overlay.overlay
    width: Math.min(Style.dialogMaxWidth, (parent ? parent.width : Style.dialogMaxWidth) - 2 * Style.spacingMedium)
    height: Math.min(500, (parent ? parent.height : 500) - 2 * Style.spacingMedium)
    padding: Style.spacingSmall

    Overlay.modal: Rectangle {
        color: Style.scrim
    }

    background: Rectangle {
        radius: Style.radiusMedium
        color: Style.black
    }

    ClipFetcher {
        id: fetcher
        onFetched: (localUrl) => {
            player.source = localUrl
            player.play()
        }
        onFailed: (reason) => {
            Dialogs.showError(dialog.parent, reason)
            dialog.close()
        }
    }

    MediaPlayer {
        id: player
        objectName: "clipPlayer"
        videoOutput: videoOutput
        audioOutput: AudioOutput {}
        onErrorOccurred: (error, errorString) => {
            Dialogs.showError(dialog.parent, errorString)
            dialog.close()
        }
    }

    contentItem: Item {
        LayoutMirroring.enabled: Qt.application.layoutDirection === Qt.RightToLeft
        LayoutMirroring.childrenInherit: true

        CloseButton {
            id: closeButton
            objectName: "videoPlayerClose"
            anchors.top: parent.top
            anchors.right: parent.right
            onClicked: dialog.close()
        }

        Item {
            id: frame
            anchors.top: closeButton.bottom
            anchors.topMargin: Style.spacingSmall
            anchors.horizontalCenter: parent.horizontalCenter
            readonly property real room: parent.height - closeButton.height - controls.height - 2 * Style.spacingSmall
            width: Math.min(parent.width, room * 16 / 9)
            height: width * 9 / 16

            Rectangle {
                anchors.fill: parent
                color: Style.black
            }
            VideoOutput {
                id: videoOutput
                objectName: "clipVideoOutput"
                anchors.fill: parent
                fillMode: VideoOutput.PreserveAspectFit
            }
            MouseArea {
                anchors.fill: parent
                enabled: dialog.ready
                onClicked: player.playbackState === MediaPlayer.PlayingState ? player.pause() : player.play()
            }

            // While the clip is being fetched.
            Column {
                anchors.centerIn: parent
                width: parent.width * 0.6
                spacing: Style.spacingSmall
                visible: !dialog.ready

                LoadingIndicator {
                    anchors.horizontalCenter: parent.horizontalCenter
                    running: parent.visible
                }
                ProgressBar {
                    objectName: "clipFetchProgress"
                    width: parent.width
                    from: 0
                    to: 1
                    value: Math.max(0, fetcher.progress)
                    indeterminate: fetcher.progress < 0
                }
            }
        }

        Row {
            id: controls
            anchors.top: frame.bottom
            anchors.topMargin: Style.spacingSmall
            anchors.left: frame.left
            anchors.right: frame.right
            height: Style.roundButtonSize
            spacing: Style.spacingSmall
            enabled: dialog.ready
            opacity: enabled ? 1 : 0.5
            // Time runs left to right whatever the language.
            LayoutMirroring.enabled: false

            RoundButton {
                id: playButton
                objectName: "clipPlayPause"
                anchors.verticalCenter: parent.verticalCenter
                width: 40
                height: 40
                flat: true
                palette.buttonText: Style.white
                text: player.playbackState === MediaPlayer.PlayingState ? "\u275A\u275A" : "\u25B6"
                font: Style.bodyBold
                onClicked: player.playbackState === MediaPlayer.PlayingState ? player.pause() : player.play()
            }
            Label {
                id: elapsed
                objectName: "clipElapsed"
                anchors.verticalCenter: parent.verticalCenter
                text: dialog.timeText(player.position)
                font: Style.label
                color: Style.white
            }
            Slider {
                id: seekBar
                objectName: "clipSeekBar"
                anchors.verticalCenter: parent.verticalCenter
                width: controls.width - playButton.width - elapsed.width - total.width - 3 * controls.spacing
                from: 0
                to: Math.max(1, player.duration)
                value: player.position
                enabled: player.seekable
                onMoved: player.position = value
            }
            Label {
                id: total
                objectName: "clipTotal"
                anchors.verticalCenter: parent.verticalCenter
                text: dialog.timeText(player.duration)
                font: Style.label
                color: Style.white
            }
        }
    }

    Component.onCompleted: fetcher.fetch(url)
    onClosed: {
        player.stop()
        player.source = ""
        fetcher.cancel()
        fetcher.release()
    }
}
