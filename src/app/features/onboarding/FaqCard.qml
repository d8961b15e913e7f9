import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wimsy
import "BidiText.js" as BidiText

// One question of the FAQ: a white card with the question and an arrow. Open, the question and
// the arrow take the highlight colour and the answer shows under the question. A button, so Tab
// reaches it and Space opens and closes it.
AbstractButton {
    id: card

    property string question
    property string answer
    property bool expanded: false

    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    padding: Style.spacingMedium
    Accessible.name: question

    contentItem: Column {
        spacing: Style.spacingSmall

        RowLayout {
            width: parent.width
            spacing: Style.spacingSmall

            Text {
                objectName: "faqQuestion"
                Layout.fillWidth: true
                text: BidiText.directed(card.question, card.LayoutMirroring.enabled)
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                font: Style.bodyBold
                color: card.expanded ? Style.primaryText : Style.ink
                wrapMode: Text.WordWrap
            }

            AssetImage {
                objectName: "faqArrow"
                Layout.alignment: Qt.AlignTop
                asset: card.expanded ? "assets/images/ic_arrow_down_primary.svg" : "assets/images/ic_arrow_down.svg"
                // Pointing up once open says that a tap closes it again.
                rotation: card.expanded ? 180 : 0
                Behavior on rotation {
                    NumberAnimation { duration: Style.shortAnimation }
                }
            }
        }

        Text {
            objectName: "faqAnswer"
            width: parent.width
            visible: card.expanded
            text: BidiText.directed(card.answer, card.LayoutMirroring.enabled)
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignLeft
            font: Style.body
            color: Style.ink
            wrapMode: Text.WordWrap
            lineHeight: 1.15
        }
    }

    background: Rectangle {
        radius: Style.radiusMedium
        color: Style.surface
        border.width: card.visualFocus ? 2 : 0
        border.color: Style.turquoise

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: Style.turquoise
            opacity: card.down ? 0.14 : card.hovered ? 0.06 : 0
        }
    }
}
