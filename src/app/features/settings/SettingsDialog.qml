import QtQuick
import QtQuick.Controls
import Wimsy

// The settings over home: a dialog with a router of its own that keeps its place between openings
// (the page the parent left is shown again). A tap outside does not close it; Escape and the
// settings page's close button do.
RouterDialog {
    id: dialog

    objectName: "settingsDialog"
    router: SettingsRouterConfiguration.router
    // "Add new device" shares the router and leaves the pairing page in it: that is not shown
    // again here, the settings start anew.
    readonly property bool leftInSettings: {
        const entries = SettingsRouterConfiguration.router.entries()
        return entries.length > 0 && entries[0].path === "/"
    }
    restoresStack: leftInSettings
    closePolicy: Popup.CloseOnEscape
    // The pages' rows are white cards: they stand out on the pale surface.
    surface: Style.mist
    // Every page has its own bar: the settings page its close button, the others their back arrow.
    showCloseButton: false
    topPadding: padding

    Component.onCompleted: {
        if (!leftInSettings)
            router.go("/")
    }
}
