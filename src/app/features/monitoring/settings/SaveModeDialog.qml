import QtQuick
import Wimsy

// The unit's save modes: power save and low data.
SettingDialog {
    id: dialog

    readonly property var texts: AppLocalizations.of(dialog)

    objectName: "saveModeDialog"
    title: texts.saving_mode_section_title
    subtitle: texts.data_save_mode_info_text

    MonitoringSettingsOption {
        iconAsset: "assets/images/ic_energy_saving.svg"
        text: dialog.texts.power_save_mode_switch_title

        ToggleSwitch {
            objectName: "powerSaveSwitch"
            onColour: true
            checked: dialog.subject ? dialog.subject.isPowerSaveModeEnabled : false
            onToggled: dialog.subject.updatePowerSaveMode(checked)
        }
    }

    MonitoringSettingsOption {
        iconAsset: "assets/images/ic_data_saving.svg"
        text: dialog.texts.data_save_mode_switch_title

        ToggleSwitch {
            objectName: "lowDataSwitch"
            onColour: true
            checked: dialog.subject ? dialog.subject.isLowDataModeEnabled : false
            onToggled: dialog.subject.updateLowDataMode(checked)
        }
    }
}
