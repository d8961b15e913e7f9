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

    maxWidth: Style.dialogMaxWidth
    implicitHeight: 500
    // The router's screens start below the corner close button and keep clear of the rounded corners.
    padding: Style.radiusMedium
    topPadding: Style.roundButtonSize + Style.spacingSmall

    function showMessage(text) {
        messageText.text = text
        messageBar.visible = true
        messageTimer.restart()
    }

    onCloseClicked: close()

    Item {
        width: dialog.innerWidth
        height: dialog.availableHeight

        RouterView {
            objectName: "dialogRouterView"
            anchors.fill: parent
            router: dialog.router
            clip: true
        }

        Rectangle {
            id: messageBar
            objectName: "dialogMessageBar"
            visible: false
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: Style.spacingMedium
            width: Math.min(parent.width - 2 * Style.spacingMedium, messageText.implicitWidth + 2 * Style.spacingLarge)
            height: messageText.implicitHeight + 2 * Style.spacingSmall
            radius: Style.radiusSmall
            color: Style.ink

            Text {
                id: messageText
                anchors.fill: parent
                anchors.margins: Style.spacingSmall
                font: Style.label
                color: Style.white
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }

            Timer {
                id: messageTimer
                interval: dialog.messageDuration
                onTriggered: messageBar.visible = false
            }
        }
    }
}
