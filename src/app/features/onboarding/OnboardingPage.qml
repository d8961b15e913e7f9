import QtQuick
import QtQuick.Layouts
import Wimsy
import "BidiText.js" as BidiText

// One page of the introduction: the picture on top, the bold title and the text under it, and
// whatever else the page adds below (the benefits). White on the introduction's teal.
Item {
    id: page

    property string picture
    property string title
    property string text
    // The title keeps to two lines and shrinks to fit them instead of wrapping further.
    property bool titleFitsTwoLines: false
    // The text keeps to one line and shrinks to fit it.
    property bool textOnOneLine: false
    default property alias extra: extraArea.data

    // The catalogue breaks the titles with a line break and a space next to it; the space would
    // push a centred line off the middle.
    readonly property string _title: BidiText.directed(title.replace(/ *\n */g, "\n"), LayoutMirroring.enabled)

    // The picture and the title stand at the same height on every page, so that only the
    // texts change when the pages turn; what is left over stays below.
    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: Style.spacingHuge
        anchors.rightMargin: Style.spacingHuge
        anchors.topMargin: Style.scaled(60)
        spacing: 0

        // Shrinks only when a small window leaves it too little room.
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 120
            Layout.preferredHeight: Style.scaled(300)
            Layout.maximumHeight: Style.scaled(300)

            AssetImage {
                objectName: "onboardingPicture"
                anchors.centerIn: parent
                asset: page.picture
                height: parent.height
                width: Math.min(parent.width, height * 4 / 3)
            }
        }

        Text {
            objectName: "onboardingTitle"
            Layout.fillWidth: true
            Layout.maximumWidth: 760
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: Style.scaled(32)
            Layout.preferredHeight: page.titleFitsTwoLines ? 2 * fontMetrics.lineSpacing : implicitHeight
            text: page._title
            textFormat: Text.PlainText
            font: Style.headline
            color: Style.textOnColour
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.WordWrap
            maximumLineCount: page.titleFitsTwoLines ? 2 : 4
            fontSizeMode: page.titleFitsTwoLines ? Text.Fit : Text.FixedSize
            minimumPixelSize: Style.fontLabel
            elide: Text.ElideRight

            FontMetrics {
                id: fontMetrics
                font: Style.headline
            }
        }

        Text {
            objectName: "onboardingText"
            Layout.fillWidth: true
            Layout.maximumWidth: 560
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: Style.spacingMedium
            visible: page.text !== ""
            text: BidiText.directed(page.text, page.LayoutMirroring.enabled)
            textFormat: Text.PlainText
            font.family: Style.fontFamily
            font.pixelSize: Style.fontSubtitle
            color: Style.textOnColour
            horizontalAlignment: Text.AlignHCenter
            wrapMode: page.textOnOneLine ? Text.NoWrap : Text.WordWrap
            fontSizeMode: page.textOnOneLine ? Text.HorizontalFit : Text.FixedSize
            minimumPixelSize: Style.fontCaption
        }

        Item {
            id: extraArea
            Layout.fillWidth: true
            Layout.topMargin: children.length > 0 ? Style.spacingLarge : 0
            implicitHeight: childrenRect.height
        }

        Item {
            Layout.fillHeight: true
        }
    }
}
