import QtQuick
import QtQuick.Controls
import Wimsy

// The first screen of the settings dialog: the tiles of the unit's settings, two per row (one in a
// narrow window). Noise sensitivity opens a screen in the dialog, the others a dialog over it. The
// screen's view model lives as long as the screen and is registered under the subject id.
Item {
    id: screen

    required property string subjectId
    readonly property MonitoringSettingsViewmodel viewModel: MonitoringSettingsViewmodel {
        subjectId: screen.subjectId
    }
    readonly property var subject: viewModel ? viewModel.subject : null
    readonly property var texts: AppLocalizations.of(screen)

    function open(tile) {
        if (tile === "noiseSensitivity") {
            const router = MonitoringSettingsDialogs.routerOf(screen)
            if (router)
                router.push("/monitoringsettings/noiseSensitivity")
        } else
            MonitoringSettingsDialogs.showSettingDialog(screen, dialogFiles[tile], viewModel)
    }

    readonly property var dialogFiles: ({
        motionDetection: "MotionDetectionDialog.qml",
        videoQuality: "VideoQualityDialog.qml",
        lightIntensity: "LightIntensityDialog.qml",
        saving: "SaveModeDialog.qml",
        audioAnalysis: "SoundAnalysisDialog.qml"
    })

    Component.onCompleted: viewModel.load()
    Component.onDestruction: viewModel.dispose()

    Text {
        id: title
        objectName: "monitoringSettingsTitle"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: Style.roundButtonSize
        anchors.rightMargin: Style.roundButtonSize
        height: Style.roundButtonSize
        text: screen.texts.settings_title
        font: Style.headline
        color: Style.ink
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    CloseButton {
        objectName: "monitoringSettingsClose"
        anchors.right: parent.right
        anchors.verticalCenter: title.verticalCenter
        onClicked: MonitoringSettingsDialogs.closeSettings(screen.subjectId)
    }

    Rectangle {
        id: divider
        anchors.top: title.bottom
        anchors.topMargin: Style.spacingSmall
        width: parent.width
        height: 1
        color: Style.divider
    }

    Flickable {
        anchors.top: divider.bottom
        anchors.topMargin: Style.spacingMedium
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: tiles.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Grid {
            id: tiles
            objectName: "monitoringSettingsTiles"
            width: parent.width
            columns: screen.Window.width > 0 && screen.Window.width < Style.narrowWidth ? 1 : 2
            columnSpacing: Style.spacingMedium
            rowSpacing: Style.spacingMedium

            Repeater {
                model: screen.viewModel ? screen.viewModel.tiles : []

                SettingsMenuTile {
                    id: tile

                    required property string modelData

                    objectName: "tile:" + modelData
                    width: (tiles.width - (tiles.columns - 1) * tiles.columnSpacing) / tiles.columns
                    height: 64
                    iconAsset: ({
                        noiseSensitivity: "assets/images/ic_noise_sensitivity.svg",
                        motionDetection: "assets/images/ic_motion_detection.svg",
                        videoQuality: "assets/images/ic_video_qaulity.svg",
                        lightIntensity: "assets/images/ic_light_intensity.svg",
                        saving: "assets/images/ic_saving_mode.svg",
                        audioAnalysis: "assets/images/ic_sound_analysis.svg"
                    })[modelData]
                    title: ({
                        noiseSensitivity: screen.texts.noise_sensitivity_title,
                        motionDetection: screen.texts.motion_detection_title,
                        videoQuality: screen.texts.video_quality,
                        lightIntensity: screen.texts.light_intensity,
                        saving: screen.texts.saving_mode_section_title,
                        audioAnalysis: screen.texts.audio_analysis_detection_title
                    })[modelData]
                    subtitle: {
                        if (!screen.subject)
                            return ""
                        if (modelData === "motionDetection")
                            return screen.subject.motionDetectionSettings.enable ? screen.texts.on : screen.texts.off
                        if (modelData === "videoQuality")
                            return screen.viewModel.videoQualityHd ? screen.texts.video_quality_hd
                                                                   : screen.texts.video_quality_basic
                        return ""
                    }
                    onClicked: screen.open(modelData)
                }
            }
        }
    }
}
