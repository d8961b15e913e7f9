import QtQuick
import QtQuick.Controls
import Wimsy

// The FAQ over the window: a top bar with the title and the close button, then the questions as
// cards that open to show their answers, any number at once. Escape, a tap outside and the close
// button close it; the cards are buttons, so Tab and Space work as well as the mouse.
DialogFrame {
    id: dialog

    readonly property FaqViewmodel viewModel: FaqViewmodel {}
    readonly property var texts: AppLocalizations.of(dialog)

    // Scrolls the list so that a card reached with Tab is in sight.
    function reveal(card) {
        const top = card.mapToItem(cards, 0, 0).y
        if (top < list.contentY)
            list.contentY = top
        else if (top + card.height > list.contentY + list.height)
            list.contentY = Math.min(top + card.height - list.height, list.contentHeight - list.height)
    }

    objectName: "faqDialog"
    maxWidth: Style.dialogMaxWidth
    implicitHeight: 530
    surface: Style.mist
    padding: Style.radiusMedium
    // The title sits level with the close button in the corner.
    topPadding: Style.spacingTiny

    Item {
        width: dialog.innerWidth
        height: dialog.availableHeight

        Text {
            id: heading
            objectName: "faqTitle"
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: Style.roundButtonSize
            anchors.rightMargin: Style.roundButtonSize
            height: 40
            text: dialog.texts.faq_title
            font: Style.headline
            color: Style.ink
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }

        Flickable {
            id: list
            objectName: "faqList"
            anchors.top: heading.bottom
            anchors.topMargin: Style.spacingSmall
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            contentHeight: cards.height
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            // All cards are made at once, so Tab reaches every one.
            Column {
                id: cards
                width: list.width
                spacing: Style.spacingSmall

                Repeater {
                    model: dialog.viewModel.items
                    delegate: FaqCard {
                        required property var modelData
                        required property int index
                        objectName: "faqCard" + index
                        width: cards.width
                        question: dialog.texts[modelData.questionKey]
                        answer: dialog.texts[modelData.answerKey]
                        expanded: dialog.viewModel.expandedItems.indexOf(modelData.item) !== -1
                        onClicked: dialog.viewModel.changeExpansion(modelData.item)
                        onActiveFocusChanged: {
                            if (activeFocus)
                                dialog.reveal(this)
                        }
                    }
                }
            }
        }
    }

    Component.onDestruction: viewModel.dispose()
}
