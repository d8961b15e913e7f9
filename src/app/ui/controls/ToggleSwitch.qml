import QtQuick
import QtQuick.Controls
import Wimsy

// An on/off switch in the station's colours: a teal track when on, grey when off, white knob.
// `text`, when set, stands before the switch.
Switch {
    id: control

    property bool onColour: false

    implicitHeight: Math.max(32, implicitContentHeight + topPadding + bottomPadding)
    spacing: Style.spacingMedium
    font: Style.label
    hoverEnabled: true
    opacity: enabled ? 1 : 0.5

    indicator: Rectangle {
        id: track
        implicitWidth: 48
        implicitHeight: 28
        x: control.text === "" ? control.leftPadding + (control.availableWidth - width) / 2
                               : control.mirrored ? control.leftPadding : control.width - width - control.rightPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        radius: height / 2
        color: control.checked ? (control.onColour ? Style.white : Style.buttonFill) : Style.silver
        border.width: control.visualFocus ? 2 : 0
        border.color: Style.turquoise

        Behavior on color {
            ColorAnimation { duration: Style.shortAnimation }
        }

        Rectangle {
            objectName: "switchKnob"
            width: 22
            height: 22
            radius: 11
            y: 3
            // The knob travels toward the end of the line when on, also right to left.
            x: (control.checked !== control.mirrored) ? track.width - width - 3 : 3
            color: control.checked && control.onColour ? Style.tealDark : Style.white
            border.width: control.down ? 4 : 0
            border.color: Qt.rgba(0, 0, 0, 0.08)

            Behavior on x {
                NumberAnimation { duration: Style.shortAnimation; easing.type: Easing.OutCubic }
            }
        }
    }

    contentItem: Text {
        text: control.text
        font: control.font
        color: control.onColour ? Style.white : Style.ink
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        leftPadding: control.mirrored ? control.indicator.width + control.spacing : 0
        rightPadding: control.mirrored ? 0 : control.indicator.width + control.spacing
    }
}
