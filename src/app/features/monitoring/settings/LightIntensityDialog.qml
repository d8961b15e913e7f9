import QtQuick
import QtQuick.Controls
import QtMultimedia
import Wimsy

// The unit's light: on or off, how bright (sent while the slider moves, at most every 100 ms, and
// where it stops), and a preview of the unit's picture to see the light it makes.
SettingDialog {
    id: dialog

    readonly property var texts: AppLocalizations.of(dialog)
    readonly property bool checked: viewModel ? viewModel.lightIntensityChecked : false

    objectName: "lightIntensityDialog"
    title: texts.light_intensity

    MonitoringSettingsOption {
        iconAsset: "assets/images/ic_light.svg"
        text: dialog.texts.light_switch
        pale: dialog.subject ? dialog.subject.torchAvailable : false

        ToggleSwitch {
            objectName: "lightSwitch"
            onColour: true
            checked: dialog.checked
            onToggled: dialog.viewModel.updateLightIntensityChecked(checked)
        }
    }

    Item {
        width: parent.width
        height: Style.controlHeight
        visible: dialog.checked

        AssetImage {
            id: low
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            asset: "assets/images/ic_light_low.svg"
        }

        Slider {
            id: slider
            objectName: "lightSlider"
            anchors.left: low.right
            anchors.right: high.left
            anchors.leftMargin: Style.spacingSmall
            anchors.rightMargin: Style.spacingSmall
            anchors.verticalCenter: parent.verticalCenter
            from: 0
            to: 1

            background: Rectangle {
                x: slider.leftPadding
                y: slider.topPadding + (slider.availableHeight - height) / 2
                width: slider.availableWidth
                height: 6
                radius: 3
                color: Style.divider

                Rectangle {
                    // The lit part runs from the low end, which is on the right in right-to-left.
                    x: slider.mirrored ? parent.width - width : 0
                    width: slider.position * parent.width
                    height: parent.height
                    radius: 3
                    color: Style.turquoise
                }
            }
            handle: Rectangle {
                x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
                y: slider.topPadding + (slider.availableHeight - height) / 2
                width: 26
                height: 26
                radius: 13
                color: Style.white
                border.width: slider.visualFocus ? 3 : 2
                border.color: Style.tealDark
            }
            onMoved: dialog.viewModel.dragTorch(value)
            onPressedChanged: {
                if (!pressed)
                    dialog.viewModel.releaseTorch(value)
            }

            // The unit's brightness, except while the parent's finger is on the slider.
            Binding on value {
                when: !slider.pressed
                value: dialog.subject ? dialog.subject.torchBrightness / 100 : 0
            }
        }

        AssetImage {
            id: high
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            asset: "assets/images/ic_light_high.svg"
        }
    }

    MonitoringSettingsOption {
        visible: dialog.checked
        text: dialog.texts.show_preview

        ToggleSwitch {
            objectName: "previewSwitch"
            onColour: true
            checked: dialog.viewModel ? dialog.viewModel.showPreview : false
            onToggled: dialog.viewModel.updateShowPreview(checked)
        }
    }

    Rectangle {
        objectName: "lightPreview"
        visible: dialog.viewModel ? dialog.viewModel.showPreview : false
        width: parent.width
        height: 182
        radius: Style.radiusMedium
        color: Style.black
        clip: true

        VideoOutput {
            id: preview
            anchors.fill: parent
            anchors.margins: 4
            fillMode: VideoOutput.PreserveAspectFit
            // Shown beside the subject's tile: the renderer feeds both.
            readonly property var renderer: dialog.subject ? dialog.subject.remoteRenderer : null
            onRendererChanged: if (renderer) renderer.attachSink(videoSink)
            Component.onDestruction: if (renderer) renderer.detachSink(videoSink)
        }
    }
}
