import QtQuick
import QtQuick.Controls
import Wimsy

// A dialog that hosts a router of its own (the settings and the monitoring settings): a 664 x 500
// frame with the close button, the router's screens, and a message bar of its own, so what a
// screen inside says appears inside the dialog.
DialogFrame {
    id: dialog

    required property Router router
    property int messageDuration: 4000
    // Shows the router's stack as it was when the dialog was last closed.
    property bool restoresStack: false

    maxWidth: Style.dialogMaxWidth
    implicitHeight: 500
    // The router's screens start below the corner close button and keep clear of the rounded corners.
    padding: Style.radiusMedium
    topPadding: Style.roundButtonSize + Style.spacingSmall

    function showMessage(text) {
        messageBar.show(text)
    }

    onCloseClicked: close()

    // Leaving the first screen (its back button, or a screen done with its work) closes the dialog.
    Connections {
        target: dialog.router
        function onLeftFirstScreen(result) {
            dialog.close()
        }
    }

    Item {
        width: dialog.innerWidth
        height: dialog.availableHeight

        // Screens inside reach the dialog's message bar through Dialogs.showMessage, and close
        // the dialog through Dialogs.closeDialogOf.
        function showMessage(text) {
            messageBar.show(text)
        }
        function closeDialog() {
            dialog.close()
        }

        RouterView {
            objectName: "dialogRouterView"
            anchors.fill: parent
            router: dialog.router
            restoresStack: dialog.restoresStack
            clip: true
        }

        MessageBar {
            id: messageBar
            objectName: "dialogMessageBar"
            duration: dialog.messageDuration
        }
    }
}
