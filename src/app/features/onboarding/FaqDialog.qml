import QtQuick
import QtQuick.Controls
import Wimsy

// The FAQ over the window: a top bar with the title and the close button, then the questions as
// cards that open to show their answers, any number at once. Escape, a tap outside and the close
// button close it; the cards are buttons, so Tab and Space work as well as the mouse.
DialogFrame {
    id: dialog

    readonly property FaqViewmodel viewModel: FaqViewmodel {}

    // Scrolls the list so that a card reached with Tab is in sight.
    function reveal(card) {
        const top = card.mapToItem(cards, 0, 0).y
        if (top < list.contentY)
            list.contentY = top
        else if (top + card.height > list.contentY + list.height)
            list.contentY = Math.min(top + card.height - list.height, list.contentHeight - list.height)
    }

    maxWidth: Style.dialogMaxWidth
    implicitHeight: 530
    surface: Style.mist
    padding: Style.radiusMedium
    // The close button sits in the top bar, beside the title: in the frame's corner it would lie
    // under the frame's scrolling content, which takes the presses there.
    showCloseButton: false

    Item {
        objectName: "faqDialog"
        width: dialog.innerWidth
        height: dialog.availableHeight

        Item {
            id: topBar
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            height: Style.roundButtonSize

            Text {
                objectName: "faqTitle"
                anchors.fill: parent
                anchors.leftMargin: Style.roundButtonSize
                anchors.rightMargin: Style.roundButtonSize
                // The catalogue is read here, not through a property of the dialog, which is
                // still empty when the bindings of the content in the frame first run.
                text: AppLocalizations.of(dialog).faq_title
                font: Style.headline
                color: Style.ink
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
            }

            CloseButton {
                objectName: "faqClose"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                onClicked: dialog.close()
            }
        }

        Flickable {
            id: list
            objectName: "faqList"
            anchors.top: topBar.bottom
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
                        question: AppLocalizations.of(dialog)[modelData.questionKey]
                        answer: AppLocalizations.of(dialog)[modelData.answerKey]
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
