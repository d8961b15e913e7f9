import QtQuick
import QtQuick.Controls
import Wimsy

// A picture that acts, such as the monitoring buttons or a close icon. A disabled button shows at
// half opacity; `dimmed` does the same while leaving it tappable.
AbstractButton {
    id: button

    property string asset
    property real iconSize: Style.roundButtonSize
    property bool dimmed: false
    property bool mirrorsInRightToLeft: false

    implicitWidth: iconSize
    implicitHeight: iconSize
    padding: 0
    hoverEnabled: true
    opacity: (!enabled || dimmed) ? 0.5 : 1
    focusPolicy: Qt.TabFocus

    contentItem: AssetImage {
        asset: button.asset
        size: button.iconSize
        mirrorsInRightToLeft: button.mirrorsInRightToLeft
        scale: button.down ? 0.92 : 1
        Behavior on scale {
            NumberAnimation { duration: Style.shortAnimation }
        }
    }

    background: Rectangle {
        radius: width / 2
        color: "transparent"
        border.width: button.visualFocus ? 2 : 0
        border.color: Style.turquoise
    }
}
