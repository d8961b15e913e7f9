import QtQuick
import QtQuick.Controls
import Wimsy

// The newsletter consent: a box and its text. The owner keeps `checked` and answers `toggled`.
AbstractButton {
    id: box

    property bool oneLine: false

    signal toggled(bool checked)

    implicitWidth: parent ? parent.width : 300
    implicitHeight: Math.max(Style.iconSize, label.implicitHeight) + Style.spacingSmall
    hoverEnabled: true
    onClicked: toggled(!checked)

    contentItem: Item {
        AssetImage {
            id: mark
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            asset: box.checked ? "assets/images/ic_checkbox_checked.svg" : "assets/images/ic_checkbox.svg"
        }
        Text {
            id: label
            anchors.left: mark.right
            anchors.leftMargin: Style.spacingSmall
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: box.text
            font: Style.label
            color: Style.ink
            wrapMode: box.oneLine ? Text.NoWrap : Text.WordWrap
            // One line: the text shrinks a little to fit rather than lose its end.
            fontSizeMode: box.oneLine ? Text.HorizontalFit : Text.FixedSize
            minimumPixelSize: Style.fontCaption
            elide: box.oneLine ? Text.ElideRight : Text.ElideNone
            horizontalAlignment: Text.AlignLeft
        }
    }

    background: Rectangle {
        radius: Style.radiusSmall
        color: box.hovered ? Qt.rgba(0, 0, 0, 0.03) : "transparent"
        border.width: box.visualFocus ? 2 : 0
        border.color: Style.turquoise
    }
}
