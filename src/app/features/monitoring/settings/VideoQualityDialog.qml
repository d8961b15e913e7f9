import QtQuick
import Wimsy

// The picture the unit sends: basic (its low-resolution mode) or HD, one of the two ticked.
SettingDialog {
    id: dialog

    readonly property var texts: AppLocalizations.of(dialog)
    readonly property bool hd: viewModel ? viewModel.videoQualityHd : true

    objectName: "videoQualityDialog"
    title: texts.select_video_quality

    Repeater {
        model: [{ hd: false, text: dialog.texts.video_quality_basic, icon: "assets/images/ic_video_quality_basic.svg" },
            { hd: true, text: dialog.texts.video_quality_hd, icon: "assets/images/ic_video_quality_hd.svg" }]

        MonitoringSettingsOption {
            required property var modelData

            iconAsset: modelData.icon
            text: modelData.text

            IconButton {
                objectName: modelData.hd ? "videoQualityHd" : "videoQualityBasic"
                asset: dialog.hd === modelData.hd ? "assets/images/ic_white_checkbox.svg" : "assets/images/ic_checkbox.svg"
                iconSize: Style.iconSize
                checkable: false
                onClicked: dialog.viewModel.updateVideoQuality(modelData.hd)
            }
        }
    }
}
