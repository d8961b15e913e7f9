import QtQuick
import QtQuick.Controls
import Wimsy

// A short message at the bottom of a window or dialog that goes away by itself: a dark rounded
// bar with white text. Put it in the item whose bottom it sits at; show(text) shows it (again).
Rectangle {
    id: bar

    property int duration: 4000

    function show(text) {
        messageText.text = text
        visible = true
        hideTimer.restart()
    }

    visible: false
    z: 2
    anchors.horizontalCenter: parent.horizontalCenter
    anchors.bottom: parent.bottom
    anchors.bottomMargin: Style.spacingMedium
    width: Math.min(parent.width - 2 * Style.spacingMedium, messageText.implicitWidth + 2 * Style.spacingLarge)
    height: messageText.implicitHeight + 2 * Style.spacingSmall
    radius: Style.radiusSmall
    color: Style.ink

    Text {
        id: messageText
        objectName: "messageBarText"
        anchors.fill: parent
        anchors.margins: Style.spacingSmall
        font: Style.label
        color: Style.white
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    Timer {
        id: hideTimer
        interval: bar.duration
        onTriggered: bar.visible = false
    }
}
