import QtQuick
import QtQuick.Controls
import Wimsy

// The main action of a screen: a filled, fully rounded button with bold text. On a coloured
// surface (`onColour`) it turns white with teal text.
Button {
    id: button

    property bool onColour: false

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
        color: button.onColour ? Style.tealDark : Style.white
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        radius: height / 2
        color: {
            const base = button.onColour ? Style.white : Style.buttonFill
            if (button.down)
                return Qt.darker(base, 1.15)
            if (button.hovered)
                return Qt.lighter(base, button.onColour ? 1.0 : 1.12)
            return base
        }
        border.width: button.visualFocus ? 2 : 0
        border.color: button.onColour ? Style.tealDark : Style.turquoise
    }
}
