pragma Singleton
import QtQuick
import Wimsy

// The one way errors and alerts reach the user. `host` is any item of the window.
QtObject {
    id: dialogs

    readonly property Component _generalDialog: Qt.createComponent("qrc:/qt/qml/Wimsy/ui/controls/GeneralDialog.qml")

    function _open(host, properties) {
        if (_generalDialog.status !== Component.Ready) {
            console.error("GeneralDialog failed to load:", _generalDialog.errorString())
            return null
        }
        const parentItem = host.Window.window ? host.Window.window.contentItem : host
        const dialog = _generalDialog.createObject(parentItem, properties)
        dialog.open()
        return dialog
    }

    // A dialog with the given title, message, buttons ([{title, onPressed(dialog)}]) and animation.
    // Without buttons, or when `dismissible`, a tap outside or Escape closes it too.
    function showAlert(host, title, message, buttons, animation, dismissible) {
        const properties = { title: title, message: message || "", buttons: buttons || [], animation: animation || "" }
        if (dismissible !== undefined)
            properties.dismissible = dismissible
        return _open(host, properties)
    }

    // The error dialog: the message as its title, one "OK" button that runs onPressed(dialog).
    function showError(host, message, onPressed) {
        return showAlert(host, message, "", [{ title: ErrorHandler.text("confirm_button_title"), onPressed: onPressed }],
                         "assets/anim/anim_error.json")
    }

    // Opens the dialog a feature registered under `path` ("/faq") over the window, with the
    // registered properties and `properties` on top; null when no feature has it. The caller may
    // connect to the dialog's signals (closed, accepted...).
    function openDialog(host, path, properties) {
        const entry = RouterConfiguration.dialog(path)
        if (!entry.screen) {
            console.error("No dialog registered for " + path)
            return null
        }
        const component = Qt.createComponent(entry.screen)
        if (component.status === Component.Error) {
            console.error("Dialog " + path + " failed: " + component.errorString())
            return null
        }
        const parentItem = host.Window.window ? host.Window.window.contentItem : host
        // The keyboard goes back where it was when the dialog closes, so a screen that reads keys
        // itself goes on reading them.
        const focused = host.Window.window ? host.Window.window.activeFocusItem : null
        const dialog = component.createObject(parentItem, Object.assign({}, entry.properties, properties || {}))
        dialog.closed.connect(function () {
            // Not into a screen the dialog's answer has covered meanwhile (monitoring opened), nor
            // into an item gone meanwhile (the menu entry that opened the dialog).
            if (focused && typeof focused.forceActiveFocus === "function" && focused.visible)
                focused.forceActiveFocus()
            dialog.destroy()
        })
        dialog.open()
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
        const dialog = showAlert(host, texts.select_device, texts.force_slave_unit.replace("%@", subjectName),
                                 buttons, "", true)
        if (dialog) {
            dialog.objectName = "selectDeviceDialog"
            dialog.dismissed.connect(function () { onChosen(null) })
        }
        return dialog
    }

    // The account's children to pick for monitoring. `initialSelectedIds` are shown picked and
    // cannot be unpicked; `onChosen(ids)` gets only the newly picked ones when the user starts
    // monitoring, and is not called when the dialog is closed otherwise. Returns the dialog, null
    // when no feature offers the selection.
    function showSelectSubjectsDialog(host, initialSelectedIds, onChosen) {
        const dialog = openDialog(host, "/selectSubjects", { initialSelectedIds: initialSelectedIds || [] })
        if (dialog)
            dialog.subjectsChosen.connect(function (ids) { onChosen(ids) })
        return dialog
    }

    // Shows a short message in the message bar nearest to `host`: the one of the dialog the host is
    // in (the settings), else the window's. The nearest item that offers showMessage(text) has it.
    function showMessage(host, text) {
        for (let item = host; item; item = item.parent) {
            if (typeof item.showMessage === "function") {
                item.showMessage(text)
                return true
            }
        }
        console.warn("No message bar for: " + text)
        return false
    }

    // Closes the dialog `host` is in (one that hosts a router: the settings); false when none.
    function closeDialogOf(host) {
        for (let item = host; item; item = item.parent) {
            if (typeof item.closeDialog === "function") {
                item.closeDialog()
                return true
            }
        }
        return false
    }

    // Logs the failure and shows it; the button closes the dialog and, when the failure ended the
    // session, clears it and returns to the sign-in choice.
    function handleError(host, error) {
        const presentation = ErrorHandler.prepare(error)
        return showError(host, presentation.message, function (dialog) {
            dialog.close()
            ErrorHandler.perform(presentation.action)
        })
    }
}
