import QtQuick
import QtQuick.Controls
import Wimsy

// A text-only action such as "Sign in" or "Skip Tutorial": underlined text, no frame.
Button {
    id: button

    property bool onColour: false
    property bool underlined: true

    flat: true
    implicitHeight: 40
    leftPadding: Style.spacingSmall
    rightPadding: Style.spacingSmall
    font.family: Style.fontFamily
    font.pixelSize: Style.fontBody
    font.underline: underlined
    opacity: enabled ? (down ? 0.6 : 1) : 0.4
    hoverEnabled: true

    contentItem: Text {
        text: button.text
        font: button.font
        color: button.onColour ? Style.white : Style.ink
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        radius: Style.radiusSmall
        color: button.hovered ? Qt.rgba(0, 0, 0, 0.05) : "transparent"
        border.width: button.visualFocus ? 2 : 0
        border.color: Style.turquoise
    }
}
