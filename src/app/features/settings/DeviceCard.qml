import QtQuick
import QtQuick.Controls
import Wimsy

// One device of the account: its platform, its name, and either "current" (this computer) or
// whether it is online with the buttons to rename and remove it.
Rectangle {
    id: card

    property var device: ({})
    readonly property var texts: AppLocalizations.of(card)

    signal renameClicked()
    signal deleteClicked()

    implicitHeight: Style.cardHeight
    radius: Style.radiusMedium
    color: Style.surface

    AssetImage {
        id: platformIcon
        objectName: "devicePlatform"
        anchors.left: parent.left
        anchors.leftMargin: Style.spacingMedium
        anchors.verticalCenter: parent.verticalCenter
        asset: card.device.icon || "assets/images/ic_device_android.svg"
        size: Style.menuIconSize
    }

    Label {
        objectName: "deviceName"
        anchors.left: platformIcon.right
        anchors.leftMargin: Style.spacingMedium
        anchors.right: trailing.left
        anchors.rightMargin: Style.spacingSmall
        anchors.verticalCenter: parent.verticalCenter
        text: card.device.deviceName || ""
        font: Style.bodyBold
        color: Style.ink
        horizontalAlignment: Text.AlignLeft
        elide: Text.ElideRight
    }

    Row {
        id: trailing
        anchors.right: parent.right
        anchors.rightMargin: Style.spacingSmall
        anchors.verticalCenter: parent.verticalCenter
        spacing: Style.spacingTiny

        Label {
            objectName: "deviceCurrent"
            anchors.verticalCenter: parent.verticalCenter
            visible: card.device.isMyDevice === true
            rightPadding: Style.spacingSmall
            text: card.texts.current
            font: Style.label
            color: Style.primaryText
        }
        AssetImage {
            objectName: "deviceActive"
            anchors.verticalCenter: parent.verticalCenter
            visible: card.device.isMyDevice !== true
            asset: card.device.active ? "assets/images/ic_device_active.svg" : "assets/images/ic_device_inactive.svg"
            size: Style.menuIconSize
        }
        IconButton {
            objectName: "deviceRename"
            anchors.verticalCenter: parent.verticalCenter
            visible: card.device.isMyDevice !== true
            width: Style.roundButtonSize
            height: Style.roundButtonSize
            padding: (Style.roundButtonSize - Style.iconSize) / 2
            iconSize: Style.iconSize
            asset: "assets/images/ic_edit.svg"
            Accessible.name: card.texts.rename_device_title
            onClicked: card.renameClicked()
        }
        IconButton {
            objectName: "deviceDelete"
            anchors.verticalCenter: parent.verticalCenter
            visible: card.device.isMyDevice !== true
            width: Style.roundButtonSize
            height: Style.roundButtonSize
            padding: (Style.roundButtonSize - Style.iconSize) / 2
            iconSize: Style.iconSize
            asset: "assets/images/ic_trash.svg"
            Accessible.name: card.device.deviceName || ""
            onClicked: card.deleteClicked()
        }
    }
}
