pragma Singleton
import QtQuick
import Wimsy

// The monitoring screen's two small dialogs. Both answer through a callback, once.
QtObject {
    // "Do you really want to close monitoring?": `onAnswer(true)` on "Yes", `onAnswer(false)` on
    // "No". Returns the dialog.
    function showStopMonitoringDialog(host, onAnswer) {
        const texts = AppLocalizations.of(host)
        const dialog = Dialogs.showAlert(host, texts.warning_title, texts.monitoring_end_prevent_message, [
            { title: texts.yes_button_title, onPressed: function (d) { d.close(); onAnswer(true) } },
            { title: texts.no_button_title, onPressed: function (d) { d.close(); onAnswer(false) } }
        ], "assets/anim/anim_stop_monitoring.json")
        if (dialog)
            dialog.objectName = "stopMonitoringDialog"
        return dialog
    }

    // Which online camera unit should start watching a subject that none watches: one button per
    // device ({uuid, name}); `onChosen(uuid)` with the device pressed, `onChosen(null)` when the
    // dialog is dismissed (a tap outside or Escape). Returns the dialog.
    function showSelectDeviceDialog(host, subjectName, devices, onChosen) {
        const texts = AppLocalizations.of(host)
        const buttons = devices.map(function (device) {
            return { title: device.name, onPressed: function (d) { d.close(); onChosen(device.uuid) } }
        })
        const dialog = Dialogs.showAlert(host, texts.select_device, texts.force_slave_unit.replace("%@", subjectName),
                                         buttons, "", true)
        if (dialog) {
            dialog.objectName = "selectDeviceDialog"
            dialog.dismissed.connect(function () { onChosen(null) })
        }
        return dialog
    }
}
