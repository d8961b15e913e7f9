import QtQuick
import QtQuick.Controls
import Wimsy

// "Add new device" over home: the code for a camera unit to enter, in a dialog of its own. It
// closes itself once the unit is paired; the screen's back arrow and Escape close it earlier. A tap
// outside does not: a half-finished pairing is not lost to a stray click.
RouterDialog {
    id: dialog

    objectName: "addDeviceDialog"
    router: SettingsRouterConfiguration.router
    implicitHeight: 600
    closePolicy: Popup.CloseOnEscape
    // The screen's own bar carries the back arrow; a second close button would say the same.
    showCloseButton: false
    topPadding: padding

    Component.onCompleted: router.go("/settings/producer")
}
