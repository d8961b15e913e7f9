import QtQuick
import QtQuick.Controls
import Wimsy

// The top bar of a screen opened over another: a transparent bar with the back arrow at the start
// of the line (the arrow turns round in right-to-left languages).
ToolBar {
    id: bar

    signal back()

    implicitHeight: Style.roundButtonSize + 2 * Style.spacingSmall
    background: Item {}

    IconButton {
        objectName: "backButton"
        anchors.left: parent.left
        anchors.leftMargin: Style.spacingSmall
        anchors.verticalCenter: parent.verticalCenter
        // A finger-sized target around the small arrow.
        width: Style.roundButtonSize
        height: Style.roundButtonSize
        padding: (Style.roundButtonSize - Style.iconSize) / 2
        asset: "assets/images/ic_arrow_back.svg"
        iconSize: Style.iconSize
        mirrorsInRightToLeft: true
        onClicked: bar.back()
    }
}
