import QtQuick
import QtQuick.Controls
import Wimsy

// The choice between the two sides of pairing: show a code on the device that already belongs to
// the account, or enter it on the new one.
Page {
    id: screen

    readonly property var texts: AppLocalizations.of(screen)
    readonly property Router router: StackView.view && StackView.view.router ? StackView.view.router
                                                                              : RouterConfiguration.router

    background: Rectangle { color: Style.primary }

    header: BackTopBar {
        onBack: screen.router.pop()
    }

    component ChoiceCard: AbstractButton {
        id: card

        property string picture
        property string title
        property string subtitle

        width: parent.width
        implicitHeight: 88
        hoverEnabled: true
        padding: Style.spacingMedium

        background: Rectangle {
            radius: Style.radiusMedium
            color: card.down ? Style.mist : Style.surface
            border.width: card.visualFocus ? 2 : 0
            border.color: Style.tealDark
        }

        contentItem: Item {
            AssetImage {
                id: cardIcon
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                asset: card.picture
                size: 48
            }

            Column {
                anchors.left: cardIcon.right
                anchors.leftMargin: Style.spacingMedium
                anchors.right: arrow.left
                anchors.rightMargin: Style.spacingSmall
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2

                Label {
                    width: parent.width
                    text: card.title
                    font: Style.subtitle
                    color: Style.ink
                    elide: Text.ElideRight
                }
                Label {
                    width: parent.width
                    text: card.subtitle
                    font: Style.label
                    color: Style.inkSecondary
                    elide: Text.ElideRight
                }
            }

            AssetImage {
                id: arrow
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                asset: "assets/images/ic_arrow_right.svg"
                mirrorsInRightToLeft: true
            }
        }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: Math.max(height, column.height + 2 * Style.spacingLarge)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: column
            anchors.horizontalCenter: parent.horizontalCenter
            y: Math.max(Style.spacingLarge, (parent.height - height) / 2 - Style.spacingHuge)
            width: Math.min(parent.width - 2 * Style.spacingLarge, Style.contentMaxWidth)
            spacing: Style.spacingMedium

            AssetImage {
                anchors.horizontalCenter: parent.horizontalCenter
                asset: "assets/images/image_auth.svg"
                width: 240
                height: 180
            }

            Label {
                objectName: "pairOptionsTitle"
                width: parent.width
                text: screen.texts.view_code_one_device_enter_other
                font: Style.title
                color: Style.ink
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }

            Label {
                width: parent.width
                text: screen.texts.run_screen_second_device
                font: Style.body
                color: Style.ink
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }

            Item {
                width: 1
                height: Style.spacingSmall
            }

            ChoiceCard {
                objectName: "createCodeButton"
                picture: "assets/images/ic_pair_parent.svg"
                title: screen.texts.start_button_create_code
                subtitle: screen.texts.start_button_create_code_subtitle
                onClicked: screen.router.push("/producer")
            }

            ChoiceCard {
                objectName: "enterCodeButton"
                picture: "assets/images/ic_pair_child.svg"
                title: screen.texts.start_button_enter_code
                subtitle: screen.texts.start_button_enter_code_subtitle
                onClicked: screen.router.push("/consumer")
            }
        }
    }
}
