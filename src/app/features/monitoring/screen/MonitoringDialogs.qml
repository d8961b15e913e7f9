pragma Singleton
import QtQuick
import Wimsy

// The monitoring screen's own small dialog; it answers through a callback, once.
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
}
