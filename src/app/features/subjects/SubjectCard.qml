import QtQuick
import QtQuick.Controls
import Wimsy

// One child on the subjects page: picture, name and the unit watching it, whether a unit watches
// it now, the buttons to edit and (when allowed) delete it, and in selection mode the mark that
// picks it (a button: Tab and Space reach it).
Rectangle {
    id: card

    property var subject: ({})
    property bool selectionMode: false
    property bool selected: false
    // Picked from the start: the mark shows it picked and does not change.
    property bool fixed: false
    property bool deletable: false

    signal toggled()
    signal editClicked()
    signal deleteClicked()

    implicitHeight: Style.cardHeight
    radius: Style.radiusMedium
    color: Style.surface

    Row {
        anchors.left: parent.left
        anchors.leftMargin: Style.spacingMedium
        anchors.right: trailing.left
        anchors.rightMargin: Style.spacingSmall
        anchors.verticalCenter: parent.verticalCenter
        spacing: Style.spacingMedium

        SubjectAvatar {
            anchors.verticalCenter: parent.verticalCenter
            subject: ({ uuid: card.subject.id, avatarType: card.subject.avatarType })
            size: 30
        }

        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 30 - parent.spacing

            Label {
                objectName: "subjectName"
                width: parent.width
                text: card.subject.name || ""
                font: Style.bodyBold
                color: Style.ink
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
            }
            Label {
                objectName: "subjectUnitName"
                width: parent.width
                visible: text !== ""
                text: card.subject.slaveDeviceName || ""
                font: Style.caption
                color: Style.inkSecondary
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
            }
        }
    }

    Row {
        id: trailing
        anchors.right: parent.right
        anchors.rightMargin: Style.spacingMedium
        anchors.verticalCenter: parent.verticalCenter
        spacing: Style.spacingMedium

        AssetImage {
            objectName: "subjectActive"
            anchors.verticalCenter: parent.verticalCenter
            asset: card.subject.active ? "assets/images/ic_device_active.svg" : "assets/images/ic_device_inactive.svg"
            size: Style.menuIconSize
        }

        IconButton {
            objectName: "subjectEdit"
            anchors.verticalCenter: parent.verticalCenter
            width: Style.roundButtonSize
            height: Style.roundButtonSize
            padding: (Style.roundButtonSize - Style.iconSize) / 2
            iconSize: Style.iconSize
            asset: "assets/images/ic_edit.svg"
            Accessible.name: AppLocalizations.of(card).edit_slave_button_title
            onClicked: card.editClicked()
        }

        IconButton {
            objectName: "subjectDelete"
            anchors.verticalCenter: parent.verticalCenter
            visible: card.deletable
            width: Style.roundButtonSize
            height: Style.roundButtonSize
            padding: (Style.roundButtonSize - Style.iconSize) / 2
            iconSize: Style.iconSize
            asset: "assets/images/ic_trash.svg"
            Accessible.name: AppLocalizations.of(card).warning_title
            onClicked: card.deleteClicked()
        }

        IconButton {
            objectName: "subjectSelection"
            anchors.verticalCenter: parent.verticalCenter
            visible: card.selectionMode
            enabled: !card.fixed
            width: Style.roundButtonSize
            height: Style.roundButtonSize
            padding: (Style.roundButtonSize - Style.iconSize) / 2
            iconSize: Style.iconSize
            asset: card.selected ? "assets/images/ic_green_check.svg" : "assets/images/ic_checkbox.svg"
            Accessible.name: card.subject.name || ""
            Accessible.checkable: true
            Accessible.checked: card.selected
            onClicked: card.toggled()
        }
    }
}
