import QtQuick
import QtQuick.Controls
import Wimsy

// The bar of a page in the settings dialog: the back arrow (or nothing) at the start, the title,
// and at the end the close button or an action with an icon ("Add child"). Below 500 wide the
// title and the action shrink together, so both stay readable side by side.
Item {
    id: bar

    property string title
    property bool showBack: true
    property bool showClose: false
    property string actionText
    property string actionIcon
    property string actionObjectName: "settingsTopBarAction"
    readonly property real scale: Math.min(1, width / 500)

    signal back()
    signal closeClicked()
    signal action()

    implicitHeight: Style.roundButtonSize + Style.spacingSmall

    IconButton {
        id: backButton
        objectName: "settingsBack"
        visible: bar.showBack
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: Style.roundButtonSize
        height: Style.roundButtonSize
        padding: (Style.roundButtonSize - Style.iconSize) / 2
        asset: "assets/images/ic_arrow_back.svg"
        iconSize: Style.iconSize
        mirrorsInRightToLeft: true
        Accessible.name: AppLocalizations.of(bar).general_back
        onClicked: bar.back()
    }

    Label {
        objectName: "settingsTitle"
        anchors.left: backButton.visible ? backButton.right : parent.left
        anchors.leftMargin: backButton.visible ? Style.spacingTiny
                                               : (bar.showClose ? trailing.width + Style.spacingSmall : Style.spacingSmall)
        anchors.right: trailing.left
        anchors.rightMargin: Style.spacingSmall
        anchors.verticalCenter: parent.verticalCenter
        text: bar.title
        font.family: Style.fontFamily
        font.pixelSize: Math.round(Style.fontHeadline * bar.scale)
        font.weight: Font.Bold
        color: Style.ink
        // Centred between equal margins when the bar has a close button, as dialog titles are.
        horizontalAlignment: bar.showClose && !backButton.visible ? Text.AlignHCenter : Text.AlignLeft
        elide: Text.ElideRight
    }

    Row {
        id: trailing
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: Style.spacingSmall

        Button {
            id: actionButton
            objectName: bar.actionObjectName
            visible: bar.actionText !== ""
            anchors.verticalCenter: parent.verticalCenter
            height: Math.round(40 * Math.max(bar.scale, 0.8))
            leftPadding: Math.round(Style.spacingMedium * bar.scale)
            rightPadding: Math.round(Style.spacingMedium * bar.scale)
            flat: true
            hoverEnabled: true
            font.family: Style.fontFamily
            font.pixelSize: Math.round(Style.fontLabel * Math.max(bar.scale, 0.8))
            font.weight: Font.Bold

            contentItem: Row {
                spacing: Style.spacingTiny
                AssetImage {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: bar.actionIcon !== ""
                    asset: bar.actionIcon
                    size: Math.round(16 * Math.max(bar.scale, 0.8))
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: bar.actionText
                    font: actionButton.font
                    color: Style.primaryText
                }
            }
            background: Rectangle {
                radius: height / 2
                color: actionButton.down ? Qt.darker(Style.white, 1.06) : Style.white
                border.width: actionButton.visualFocus ? 2 : 0
                border.color: Style.turquoise
            }
            onClicked: bar.action()
        }

        CloseButton {
            objectName: "settingsClose"
            visible: bar.showClose
            anchors.verticalCenter: parent.verticalCenter
            onClicked: bar.closeClicked()
        }
    }
}
