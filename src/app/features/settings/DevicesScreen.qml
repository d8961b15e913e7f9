import QtQuick
import QtQuick.Controls
import Wimsy

// The devices of the account: this computer first, marked "current"; the others with whether they
// are online now, to rename or remove (at once: a removed device can join again with a code).
// "Add new device" shows the pairing code; a device that joined with it reloads the list.
Page {
    id: screen

    readonly property DevicesViewModel viewModel: DevicesViewModel {}
    readonly property var texts: AppLocalizations.of(screen)
    readonly property Router router: StackView.view && StackView.view.router ? StackView.view.router
                                                                              : SettingsRouterConfiguration.router

    function rename(device) {
        const component = Qt.createComponent("RenameDeviceDialog.qml")
        const dialog = component.createObject(screen.Window.window.contentItem, { deviceName: device.deviceName })
        dialog.renamed.connect(function (name) { screen.viewModel.renameDevice(device.deviceId, name) })
        dialog.closed.connect(function () { dialog.destroy() })
        dialog.open()
    }

    background: Item {}

    header: SettingsTopBar {
        title: screen.texts.added_devices
        actionText: screen.texts.add_new_device
        actionIcon: "assets/images/ic_add16.svg"
        actionObjectName: "devicesAdd"
        onBack: screen.router.pop()
        onAction: screen.router.push("/settings/producer", undefined, function (result) {
            if (result === true)
                screen.viewModel.loadDevices(true)
        })
    }

    ListenErrors {
        viewModel: screen.viewModel
        screen: screen
    }

    ScaffoldWithLoader {
        anchors.fill: parent
        anchors.topMargin: Style.spacingSmall
        loading: screen.viewModel.loading

        ListView {
            id: list
            objectName: "devicesList"
            anchors.fill: parent
            clip: true
            spacing: Style.spacingSmall
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            model: screen.viewModel.devices
            delegate: DeviceCard {
                required property var modelData
                required property int index
                objectName: "deviceCard" + index
                width: list.width
                device: modelData
                onRenameClicked: screen.rename(modelData)
                onDeleteClicked: screen.viewModel.deleteDevice(modelData.deviceId)
            }
        }
    }

    Component.onCompleted: viewModel.start()
    Component.onDestruction: viewModel.dispose()
}
