import QtQuick
import Wimsy

// One row of the unit's setting dialogs: an icon, a text on one line (a long translation shrinks,
// or wraps where `wraps` is set) and the row's control at the end (a switch or a check box, given
// as the row's children). A `pale` row is drawn on the product's teal at 40 %, the others on solid
// turquoise; the text is dark on both, as white on turquoise is too faint to read.
Rectangle {
    id: row

    property string iconAsset
    property string text
    property bool pale: false
    property bool wraps: false
    default property alias control: trailing.data

    width: parent ? parent.width : 320
    implicitHeight: Math.max(Style.controlHeight, label.implicitHeight + 2 * Style.spacingSmall)
    radius: Style.radiusSmall
    color: pale ? Qt.rgba(0x18 / 255, 0x99 / 255, 0x8F / 255, 0.4) : Style.tealLight

    AssetImage {
        id: icon
        objectName: "optionIcon"
        anchors.left: parent.left
        anchors.leftMargin: Style.spacingMedium
        anchors.verticalCenter: parent.verticalCenter
        asset: row.iconAsset
        visible: row.iconAsset !== ""
    }

    Text {
        id: label
        objectName: "optionText"
        anchors.left: icon.visible ? icon.right : parent.left
        anchors.leftMargin: icon.visible ? 12 : Style.spacingMedium
        anchors.right: trailing.left
        anchors.rightMargin: Style.spacingSmall
        anchors.verticalCenter: parent.verticalCenter
        text: row.text
        font: Style.labelBold
        color: Style.ink
        horizontalAlignment: Text.AlignLeft
        wrapMode: row.wraps ? Text.WordWrap : Text.NoWrap
        fontSizeMode: row.wraps ? Text.FixedSize : Text.HorizontalFit
        minimumPixelSize: 10
        elide: row.wraps ? Text.ElideNone : Text.ElideRight
    }

    Item {
        id: trailing
        anchors.right: parent.right
        anchors.rightMargin: Style.spacingSmall
        anchors.verticalCenter: parent.verticalCenter
        width: childrenRect.width
        height: childrenRect.height
    }
}
