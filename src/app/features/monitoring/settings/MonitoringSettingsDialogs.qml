pragma Singleton
// Without the module import: a singleton that imports its own module makes a cycle with the
// other singletons there.
import QtQuick

// The camera unit's settings of one watched subject, over the window: the settings dialog (its
// own router: the tiles, then noise sensitivity) with the setting dialogs it opens, and the
// notifications dialog. Each returns the opened dialog; a caller may wait for its `closed`.
//
// A control the unit could not be sent while one of these is open is told in the message bar of
// the topmost of them, once per burst (see MonitoringSettingsSession).
QtObject {
    id: dialogs

    readonly property string _folder: "qrc:/qt/qml/Wimsy/features/monitoring/settings/"
    // The open dialogs that can show a message, the newest last.
    property var _open: []

    function _create(host, file, properties) {
        const component = Qt.createComponent(_folder + file)
        if (component.status !== Component.Ready) {
            console.error(file + " failed: " + component.errorString())
            return null
        }
        const parentItem = host.Window.window ? host.Window.window.contentItem : host
        const focused = host.Window.window ? host.Window.window.activeFocusItem : null
        const dialog = component.createObject(parentItem, properties)
        if (!dialog) {
            console.error(file + " could not be made")
            return null
        }
        _open = _open.concat([dialog])
        // Closed by any means (its buttons, Escape, a tap outside): it goes, and so does
        // everything it registered.
        dialog.closed.connect(function () {
            dialogs._open = dialogs._open.filter(function (each) { return each !== dialog })
            // The item that had the keys may have gone with an earlier dialog.
            if (focused && typeof focused.forceActiveFocus === "function")
                focused.forceActiveFocus()
            dialog.destroy()
        })
        dialog.open()
        return dialog
    }

    // The settings of the subject's camera unit (the subject must be watched).
    function showMonitorSettingsDialog(host, subjectId) {
        return _create(host, "MonitoringSettingsDialog.qml", { subjectId: subjectId })
    }

    // Which alerts the station shows about the subject.
    function showNotificationsDialog(host, subjectId) {
        return _create(host, "NotificationsDialog.qml", { subjectId: subjectId })
    }

    // One of the settings dialog's own dialogs ("MotionDetectionDialog.qml"…) over it, working on
    // the settings view model.
    function showSettingDialog(host, file, viewModel) {
        return _create(host, file, { viewModel: viewModel, subjectId: viewModel.subjectId })
    }

    // The router of the settings dialog an item is shown in.
    function routerOf(item) {
        for (let each = item; each; each = each.parent) {
            if (each.objectName === "dialogRouterView")
                return each.router
        }
        return null
    }

    // Closes the subject's settings dialog (its first screen's close icon).
    function closeSettings(subjectId) {
        _open.filter(function (each) {
            return each.subjectId === subjectId && each.objectName === "monitoringSettingsDialog"
        }).forEach(function (each) { each.close() })
    }

    // Whether a dialog of these is open for the subject: it shows the subject's messages then.
    function showsMessagesFor(subjectId) {
        return _open.some(function (each) { return each.subjectId === subjectId })
    }

    // The unit could not be sent a control: the topmost dialog of the subject says so.
    function showControlNotSent(subjectId) {
        for (let i = _open.length - 1; i >= 0; --i) {
            const dialog = _open[i]
            if (dialog.subjectId === subjectId) {
                dialog.showControlNotSent()
                return true
            }
        }
        return false
    }
}
