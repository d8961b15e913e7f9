import QtQuick
import QtQuick.Controls
import Wimsy

// Shows a router's stack: each entry's screen with the construction flags of its route, and the
// navigation's extra object as `extra` when the screen declares it. A path without a screen yet
// shows an empty page.
StackView {
    id: view

    required property Router router
    // Builds the router's current stack when the view is made: a dialog that keeps its router
    // between openings shows where the user left it.
    property bool restoresStack: false

    function screenFor(entry) {
        const url = entry.screen.toString()
        const properties = Object.assign({}, entry.properties)
        properties.objectName = "route:" + entry.path
        return { url: url.length > 0 ? url : Qt.resolvedUrl("RoutePlaceholder.qml"), properties: properties }
    }

    function restore() {
        const entries = view.router.entries()
        for (let i = 0; i < entries.length; ++i)
            view.show(entries[i], i === 0, StackView.Immediate)
    }

    function show(entry, replaceAll, transition) {
        const screen = screenFor(entry)
        const component = Qt.createComponent(screen.url)
        if (component.status === Component.Error) {
            console.error("Screen " + screen.url + " failed: " + component.errorString())
            return
        }
        const properties = screen.properties
        if (entry.extra !== undefined && entry.extra !== null)
            properties.extra = entry.extra
        if (replaceAll)
            view.replace(null, component, properties, StackView.Immediate)
        else
            view.push(component, properties, transition === undefined ? StackView.PushTransition : transition)
    }

    // The keys belong to the screen on top. A dialog that closes gives them back to the item that
    // had them when it opened, which may be a screen covered meanwhile (home, once the dialog's
    // answer opened monitoring): then the top screen takes them.
    function claimKeys() {
        const window = view.Window.window
        const focused = window ? window.activeFocusItem : null
        if (!focused || view.busy || !view.currentItem)
            return
        let inView = false
        for (let item = focused; item; item = item.parent) {
            if (item === view.currentItem)
                return
            if (item === view)
                inView = true
        }
        if (inView)
            view.currentItem.forceActiveFocus()
    }

    onBusyChanged: claimKeys()

    Component.onCompleted: {
        if (restoresStack)
            restore()
    }

    Connections {
        target: view.Window.window
        function onActiveFocusItemChanged() { view.claimKeys() }
    }

    Connections {
        target: view.router
        function onReplaced(entry) { view.show(entry, true) }
        function onPushed(entry) { view.show(entry, false) }
        function onPopped() { view.pop() }
    }
}
