import QtQuick
import QtQuick.Controls
import Wimsy

// A second choice beside the main action: an outlined, fully rounded button. On a coloured
// surface (`onColour`) its outline and text are white.
Button {
    id: button

    property bool onColour: false
    readonly property color _ink: onColour ? Style.white : Style.tealDark

    implicitHeight: Style.controlHeight
    implicitWidth: Math.max(implicitContentWidth + leftPadding + rightPadding, 160)
    leftPadding: Style.spacingLarge
    rightPadding: Style.spacingLarge
    font: Style.bodyBold
    opacity: enabled ? 1 : 0.4
    hoverEnabled: true

    contentItem: Text {
        text: button.text
        font: button.font
        color: button._ink
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        radius: height / 2
        color: button.down ? Qt.rgba(button._ink.r, button._ink.g, button._ink.b, 0.16)
                           : button.hovered ? Qt.rgba(button._ink.r, button._ink.g, button._ink.b, 0.08) : "transparent"
        border.width: button.visualFocus ? 3 : 2
        border.color: button._ink
    }
}
