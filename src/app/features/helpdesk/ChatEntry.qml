import QtQuick
import QtQuick.Controls
import Wimsy

// One entry of the help chat: the assistant's avatar (or the gap where it would be), the text in a
// bubble, and for the user's choice the topic's picture at the far end. Topics are the only
// bubbles that can be tapped; an unanswered question whether the answer helped has Yes and No
// under it.
Item {
    id: entryItem

    required property var entry
    required property int entryIndex
    property string yesText
    property string noText

    readonly property string kind: entry.type
    readonly property bool chosen: kind === "selectedOption"
    readonly property bool tappable: kind === "option"
    readonly property real avatarGap: 55
    readonly property real issueSize: 40
    readonly property real bubbleMaxWidth: width - avatarGap - (chosen ? issueSize + Style.spacingSmall : 0)

    signal optionTapped(int index)
    signal confirmationAnswered(bool helpful)

    implicitHeight: Math.max(avatar.visible ? avatar.height : 0, bubble.height)
                    + (replies.visible ? replies.height + Style.spacingSmall : 0)

    AssetImage {
        id: avatar
        objectName: "helpdeskAvatar" + entryItem.entryIndex
        anchors.left: parent.left
        anchors.top: parent.top
        visible: entryItem.entry.showWimsyIcon === true && !entryItem.chosen
        asset: "assets/images/ic_chatbot_avatar.svg"
        size: 45
    }

    AbstractButton {
        id: bubble
        objectName: (entryItem.tappable ? "helpdeskOption" : "helpdeskEntry") + entryItem.entryIndex
        anchors.top: parent.top
        anchors.left: entryItem.chosen ? undefined : parent.left
        anchors.leftMargin: entryItem.avatarGap
        anchors.right: entryItem.chosen ? issueIcon.left : undefined
        anchors.rightMargin: Style.spacingSmall
        width: Math.min(label.implicitWidth + (answerIcon.visible ? answerIcon.width + Style.spacingSmall : 0)
                        + leftPadding + rightPadding, entryItem.bubbleMaxWidth)
        padding: Style.spacingSmall
        enabled: entryItem.tappable
        focusPolicy: entryItem.tappable ? Qt.TabFocus : Qt.NoFocus
        hoverEnabled: entryItem.tappable
        Accessible.name: entryItem.entry.message
        onClicked: entryItem.optionTapped(entryItem.entryIndex)

        background: Rectangle {
            radius: Style.radiusLarge
            color: entryItem.tappable ? (bubble.hovered ? Qt.rgba(1, 1, 1, 0.12) : "transparent")
                                      : entryItem.chosen ? Style.turquoise : Style.white
            border.width: entryItem.tappable ? (bubble.visualFocus ? 3 : 1.5) : 0
            border.color: Style.white
        }

        contentItem: Row {
            spacing: Style.spacingSmall

            Text {
                id: label
                width: Math.min(implicitWidth, entryItem.bubbleMaxWidth - bubble.leftPadding - bubble.rightPadding
                                - (answerIcon.visible ? answerIcon.width + Style.spacingSmall : 0))
                text: entryItem.entry.message
                font: entryItem.tappable || entryItem.chosen ? Style.bodyBold : Style.body
                color: entryItem.tappable ? Style.white : Style.ink
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }

            AssetImage {
                id: answerIcon
                objectName: "helpdeskAnswer" + entryItem.entryIndex
                anchors.verticalCenter: parent.verticalCenter
                visible: (entryItem.entry.confirmationIcon || "") !== ""
                asset: entryItem.entry.confirmationIcon || ""
                size: Style.iconSize
            }
        }
    }

    // The topic's picture on a white disc: it is drawn for light ground.
    Rectangle {
        id: issueIcon
        objectName: "helpdeskIssueIcon" + entryItem.entryIndex
        anchors.right: parent.right
        anchors.verticalCenter: bubble.verticalCenter
        width: entryItem.issueSize
        height: entryItem.issueSize
        radius: width / 2
        color: Style.white
        visible: entryItem.chosen

        AssetImage {
            anchors.centerIn: parent
            asset: entryItem.chosen ? entryItem.entry.issueIcon : ""
            size: 28
        }
    }

    Row {
        id: replies
        anchors.top: bubble.bottom
        anchors.topMargin: Style.spacingSmall
        anchors.left: parent.left
        anchors.leftMargin: entryItem.avatarGap
        spacing: Style.spacingSmall
        visible: entryItem.kind === "confirmation" && (entryItem.entry.confirmationIcon || "") === ""

        Repeater {
            model: [
                { name: "Yes", helpful: true, asset: "assets/images/ic_chatbot_yes.svg", text: entryItem.yesText },
                { name: "No", helpful: false, asset: "assets/images/ic_chatbot_no.svg", text: entryItem.noText }
            ]
            delegate: AbstractButton {
                id: reply
                required property var modelData
                objectName: "helpdesk" + modelData.name + entryItem.entryIndex
                height: 36
                leftPadding: Style.spacingSmall
                rightPadding: Style.spacingMedium
                focusPolicy: Qt.TabFocus
                hoverEnabled: true
                Accessible.name: modelData.text
                onClicked: entryItem.confirmationAnswered(modelData.helpful)

                background: Rectangle {
                    radius: height / 2
                    color: reply.hovered ? Qt.rgba(1, 1, 1, 0.12) : "transparent"
                    border.width: reply.visualFocus ? 3 : 1.5
                    border.color: Style.white
                }
                contentItem: Row {
                    spacing: Style.spacingTiny
                    AssetImage {
                        anchors.verticalCenter: parent.verticalCenter
                        asset: reply.modelData.asset
                        size: Style.iconSize
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: reply.modelData.text
                        font: Style.bodyBold
                        color: Style.white
                    }
                }
            }
        }
    }
}
