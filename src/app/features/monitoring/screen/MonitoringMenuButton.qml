import QtQuick
import QtQuick.Controls
import Wimsy

// A menu of the monitoring app bar: the three-dot button and its entries, each a 30 x 30 icon
// followed by its text. `entries`: [{id, text, icon, enabled}].
IconButton {
    id: button

    property var entries: []
    signal chosen(string id)

    asset: "assets/images/ic_more_vert.svg"
    iconSize: Style.iconSize
    width: Style.roundButtonSize
    height: Style.roundButtonSize
    padding: (Style.roundButtonSize - Style.iconSize) / 2
    onClicked: menu.open()

    Menu {
        id: menu
        objectName: "monitoringMenu"
        y: button.height
        Repeater {
            model: button.entries
            delegate: MenuItem {
                required property var modelData
                objectName: "menu:" + modelData.id
                enabled: modelData.enabled !== false
                height: 48
                contentItem: Row {
                    spacing: Style.spacingMedium
                    opacity: enabled ? 1 : 0.5
                    AssetImage {
                        anchors.verticalCenter: parent.verticalCenter
                        asset: modelData.icon
                        size: Style.menuIconSize
                    }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData.text
                        font: Style.body
                        color: Style.ink
                    }
                }
                onTriggered: button.chosen(modelData.id)
            }
        }
    }
}
