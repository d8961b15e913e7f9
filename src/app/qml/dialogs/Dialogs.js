.pragma library
.import Wimsy 1.0 as W

// The one way errors and alerts reach the user. `host` is any item of the window.

function _open(host, properties) {
    const component = Qt.createComponent("qrc:/qt/qml/Wimsy/qml/controls/GeneralDialog.qml")
    if (component.status !== 1) {
        console.error("GeneralDialog failed to load:", component.errorString())
        return null
    }
    const dialog = component.createObject(host.Window.window ? host.Window.window.contentItem : host, properties)
    dialog.open()
    return dialog
}

// A dialog with the given title, message, buttons ([{title, onPressed(dialog)}]) and animation.
function showAlert(host, title, message, buttons, animation) {
    return _open(host, { title: title, message: message || "", buttons: buttons, animation: animation || "" })
}

// The error dialog: the message as its title, one "OK" button that runs onPressed(dialog).
function showError(host, message, onPressed) {
    return showAlert(host, message, "", [{ title: W.ErrorHandler.text("confirm_button_title"), onPressed: onPressed }],
                     "assets/anim/anim_error.json")
}

// Logs the failure and shows it; the button closes the dialog and, when the failure ended the
// session, clears it and returns to the sign-in choice.
function handleError(host, error) {
    const presentation = W.ErrorHandler.prepare(error)
    return showError(host, presentation.message, function (dialog) {
        dialog.close()
        W.ErrorHandler.perform(presentation.action)
    })
}
