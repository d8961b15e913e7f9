import QtQuick
import QtQuick.Controls
import Wimsy

// One row of the settings pages: a white rounded card with an icon, a title (and an optional
// subtitle under it), an optional value at the far end and an optional arrow.
AbstractButton {
    id: tile

    property string iconAsset
    property string title
    property string subtitle
    property string value
    property bool showArrow: true

    implicitWidth: 320
    implicitHeight: Style.controlHeight
    leftPadding: Style.spacingMedium
    rightPadding: Style.spacingMedium
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    opacity: enabled ? 1 : 0.5

    background: Rectangle {
        radius: Style.radiusMedium
        color: tile.down ? Qt.darker(Style.white, 1.06) : tile.hovered && tile.enabled ? "#F6FAFA" : Style.white
        border.width: tile.visualFocus ? 2 : 0
        border.color: Style.turquoise
    }

    contentItem: Item {
        AssetImage {
            id: icon
            objectName: "tileIcon"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            asset: tile.iconAsset
            visible: tile.iconAsset !== ""
        }

        Column {
            anchors.left: icon.visible ? icon.right : parent.left
            anchors.leftMargin: icon.visible ? 12 : 0
            anchors.right: trailing.left
            anchors.rightMargin: Style.spacingSmall
            anchors.verticalCenter: parent.verticalCenter

            Text {
                objectName: "tileTitle"
                width: parent.width
                text: tile.title
                font: Style.labelBold
                color: Style.ink
                elide: Text.ElideRight
                // One line: a long translation shrinks rather than wraps out of the card.
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 10
            }
            Text {
                objectName: "tileSubtitle"
                width: parent.width
                visible: tile.subtitle !== ""
                text: tile.subtitle
                font: Style.caption
                color: Style.inkSecondary
                elide: Text.ElideRight
            }
        }

        Row {
            id: trailing
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: Style.spacingTiny

            Text {
                objectName: "tileValue"
                anchors.verticalCenter: parent.verticalCenter
                visible: tile.value !== ""
                text: tile.value
                font: Style.label
                color: Style.inkSecondary
            }
            AssetImage {
                objectName: "tileArrow"
                anchors.verticalCenter: parent.verticalCenter
                visible: tile.showArrow
                asset: "assets/images/ic_arrow_right.svg"
                size: 20
                mirrorsInRightToLeft: true
            }
        }
    }
}
