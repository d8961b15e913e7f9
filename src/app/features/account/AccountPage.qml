import QtQuick
import QtQuick.Controls
import Wimsy

// The frame of the sign-in screens: a top bar with the back arrow (when there is a screen to go
// back to) and an optional underlined text button at its end, and the content centred in a column
// at most 456 wide that scrolls when the window is short. `loading` lays the loading overlay over it.
Page {
    id: page

    // The heading above the content: a title and a line under it (either may stay empty).
    property string heading
    property string subheading
    property string actionText
    property string actionObjectName: "accountPageAction"
    property bool loading: false
    readonly property bool showsBack: StackView.index > 0
    default property alias content: body.data

    signal actionClicked()

    background: Rectangle { color: Style.surface }

    header: Item {
        implicitHeight: Style.roundButtonSize + Style.spacingSmall

        IconButton {
            objectName: "accountPageBack"
            visible: page.showsBack
            anchors.left: parent.left
            anchors.leftMargin: Style.spacingSmall
            anchors.verticalCenter: parent.verticalCenter
            asset: "assets/images/ic_arrow_right.svg"
            iconSize: Style.iconSize + Style.spacingSmall
            width: Style.roundButtonSize
            height: Style.roundButtonSize
            // The arrow points right; back points to where the line starts.
            rotation: LayoutMirroring.enabled ? 0 : 180
            Accessible.name: AppLocalizations.of(page).general_back
            onClicked: RouterConfiguration.router.pop()
        }

        LinkButton {
            objectName: page.actionObjectName
            visible: page.actionText !== ""
            anchors.right: parent.right
            anchors.rightMargin: Style.spacingMedium
            anchors.verticalCenter: parent.verticalCenter
            text: page.actionText
            onClicked: page.actionClicked()
        }
    }

    ScaffoldWithLoader {
        anchors.fill: parent
        loading: page.loading

        Flickable {
            id: flickable
            anchors.fill: parent
            contentWidth: width
            contentHeight: Math.max(height, column.height + 2 * Style.spacingLarge)
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: column
                width: Math.min(Style.contentMaxWidth, flickable.width - 2 * Style.spacingLarge)
                anchors.horizontalCenter: parent.horizontalCenter
                y: Math.max(Style.spacingLarge, (flickable.height - height) / 2)
                spacing: Style.spacingMedium

                Label {
                    objectName: "accountPageTitle"
                    visible: page.heading !== ""
                    width: parent.width
                    text: page.heading
                    font: Style.headline
                    color: Style.ink
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                }

                Label {
                    visible: page.subheading !== ""
                    width: parent.width
                    bottomPadding: Style.spacingSmall
                    text: page.subheading
                    font: Style.body
                    color: Style.inkSecondary
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                }

                Column {
                    id: body
                    width: parent.width
                    spacing: Style.spacingMedium
                }
            }
        }
    }
}
