import QtQuick
import Wimsy

// Motion detection of the unit: on or off, whether it keeps clips with motion (only while on), and
// how sensitive it is (only while on).
SettingDialog {
    id: dialog

    readonly property var texts: AppLocalizations.of(dialog)
    readonly property bool detectionOn: subject ? subject.motionDetectionSettings.enable : false

    objectName: "motionDetectionDialog"
    title: texts.motion_detection_title

    // The switch's row says what it switches; the advice on the strength goes with the choice below.
    MonitoringSettingsOption {
        iconAsset: "assets/images/ic_motion_on.svg"
        text: dialog.texts.motion_detection_switch_on_off
        wraps: true

        ToggleSwitch {
            objectName: "motionDetectionSwitch"
            onColour: true
            checked: dialog.detectionOn
            onToggled: dialog.subject.updateMotionDetection(checked)
        }
    }

    MonitoringSettingsOption {
        iconAsset: "assets/images/ic_motion_detection_record.svg"
        text: dialog.texts.motion_detection_videos_switch_text
        pale: dialog.detectionOn

        ToggleSwitch {
            objectName: "motionRecordSwitch"
            onColour: true
            enabled: dialog.detectionOn
            checked: dialog.subject ? dialog.subject.motionDetectionSettings.isSavingVideoEnabled : false
            onToggled: dialog.subject.updateMotionDetectionRecordSettings(checked)
        }
    }

    SegmentedChoice {
        objectName: "motionIntensityChoice"
        visible: dialog.detectionOn
        width: parent.width
        options: [dialog.texts.motion_intensity_low, dialog.texts.motion_intensity_medium,
            dialog.texts.motion_intensity_high]
        currentIndex: dialog.viewModel ? dialog.viewModel.motionIntensityIndex : 1
        onSelected: index => dialog.viewModel.updateMotionDetectionIntensity(index)
    }

    Text {
        visible: dialog.detectionOn
        width: parent.width
        text: dialog.texts.motion_detection_intensity_info
        font: Style.label
        color: Style.inkSecondary
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
}
