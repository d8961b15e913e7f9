import QtQuick
import Wimsy

// The unit's audio analysis: whether it recognises the baby's sounds.
SettingDialog {
    id: dialog

    readonly property var texts: AppLocalizations.of(dialog)

    objectName: "soundAnalysisDialog"
    title: texts.audio_analysis_detection_title

    MonitoringSettingsOption {
        iconAsset: "assets/images/ic_sound_analysis_white.svg"
        text: dialog.texts.audio_analysis_switch_on_off
        wraps: true

        ToggleSwitch {
            objectName: "audioAnalysisSwitch"
            onColour: true
            checked: dialog.subject ? dialog.subject.isAudioAnalysisEnabled : false
            onToggled: dialog.subject.updateAudioAnalysis(checked)
        }
    }
}
