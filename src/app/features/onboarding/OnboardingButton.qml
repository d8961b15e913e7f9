import QtQuick
import Wimsy

// The white button of the introduction's bar (Next, Get started): at least 240 wide, reached with
// Tab but not taking the keyboard on a click, and ringed in white while the keyboard is on it,
// since its own outline hardly shows against the teal.
PrimaryButton {
    id: button

    onColour: true
    focusPolicy: Qt.TabFocus
    implicitWidth: Math.max(implicitContentWidth + leftPadding + rightPadding, 240)

    Rectangle {
        anchors.fill: parent
        anchors.margins: -5
        radius: height / 2
        color: "transparent"
        border.width: 2
        border.color: Style.white
        visible: button.visualFocus
    }
}
