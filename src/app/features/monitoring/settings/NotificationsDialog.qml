import QtQuick
import Wimsy

// Which alerts the station shows about one subject: four the camera unit knows (sent to it at
// once), "Motion detected" and "Motion detection video uploaded", kept on this station.
DialogFrame {
    id: dialog

    required property string subjectId
    readonly property MonitoringSettingsSession session: MonitoringSettingsSession {
        subjectId: dialog.subjectId
        onControlNotSentBurst: MonitoringSettingsDialogs.showControlNotSent(dialog.subjectId)
    }
    readonly property var subject: session.subject
    readonly property var texts: AppLocalizations.of(dialog)

    function showMessage(text) {
        dialog.messageBar.show(text)
    }
    function showControlNotSent() {
        showMessage(AppLocalizations.of(dialog).control_not_sent)
    }

    objectName: "notificationsDialog"
    title: texts.notifications_title
    maxWidth: 520

    content: [
        Rectangle {
            width: parent ? parent.width : 0
            height: 1
            color: Style.divider
        },
        Column {
            width: parent ? parent.width : 0
            spacing: Style.spacingSmall

            Repeater {
                model: [
                    { name: "unpluggedFromBatteryCharging", key: "monitor_settings_switch_charging" },
                    { name: "batteryLowLevel", key: "monitor_settings_switch_level" },
                    { name: "childAwake", key: "monitor_settings_switch_awake" },
                    { name: "childDisconnect", key: "monitor_settings_switch_disconnect" },
                    { name: "motionDetected", key: "monitorNotificationSettingsSwitchMotionDetected" },
                    { name: "videoRecorded", key: "monitorNotificationSettingsSwitchMotionVideoUploaded" }
                ]

                MonitoringSettingsOption {
                    required property var modelData

                    text: dialog.texts[modelData.key]
                    wraps: true

                    ToggleSwitch {
                        objectName: "alert:" + modelData.name
                        onColour: true
                        checked: {
                            if (!dialog.subject)
                                return true
                            if (modelData.name === "videoRecorded")
                                return dialog.subject.notificationVideoRecorded
                            return dialog.subject.notificationsSettings[modelData.name]
                        }
                        onToggled: {
                            if (modelData.name === "videoRecorded")
                                dialog.subject.updateNotificationVideoRecorded(checked)
                            else
                                dialog.session.updateNotificationSwitch(modelData.name, checked)
                        }
                    }
                }
            }
        },
        PrimaryButton {
            objectName: "notificationsClose"
            anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
            text: dialog.texts.keyboard_toolbar_close
            onClicked: dialog.close()
        }
    ]

    // Just under the frame, over the dimmed window: inside, it would cover the rows or the button.
    readonly property Item messageBar: MessageBar {
        objectName: "notificationsMessageBar"
        parent: dialog.contentItem ? dialog.contentItem.parent : null
        z: 10
        anchors.bottom: undefined
        anchors.top: parent ? parent.bottom : undefined
        anchors.topMargin: Style.spacingSmall
    }
}
