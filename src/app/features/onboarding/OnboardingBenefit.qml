import QtQuick
import QtQuick.Layouts
import Wimsy
import "BidiText.js" as BidiText

// One benefit of the introduction's last page: a short text beside its round icon. `textFirst`
// puts the text before the icon and aligns the row towards the icon.
Item {
    id: benefit

    property string asset
    property string text
    property bool textFirst: false

    implicitHeight: Math.max(icon.height, label.implicitHeight)

    RowLayout {
        anchors.fill: parent
        spacing: Style.spacingMedium
        layoutDirection: benefit.textFirst ? Qt.RightToLeft : Qt.LeftToRight

        AssetImage {
            id: icon
            Layout.alignment: Qt.AlignVCenter
            asset: benefit.asset
            size: 48
        }

        Text {
            id: label
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            text: BidiText.directed(benefit.text, benefit.LayoutMirroring.enabled)
            textFormat: Text.PlainText
            font: Style.body
            color: Style.textOnColour
            wrapMode: Text.WordWrap
            horizontalAlignment: benefit.textFirst ? Text.AlignRight : Text.AlignLeft
        }
    }
}
