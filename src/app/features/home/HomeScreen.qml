import QtQuick
import QtQuick.Controls
import Wimsy

// Where a signed-in user lands: how this computer is to be used (only as the parent unit for now),
// adding a camera unit, and the main menu. Menu targets open as dialogs by path; one no feature
// offers yet keeps its place, disabled.
Page {
    id: screen

    readonly property HomeViewmodel viewModel: HomeViewmodel {}
    readonly property var texts: AppLocalizations.of(screen)
    readonly property Router router: StackView.view && StackView.view.router ? StackView.view.router
                                                                              : RouterConfiguration.router
    readonly property string addDevicePath: "/addDevice"
    readonly property var menuEntries: [
        { id: "addNewDevice", path: addDevicePath, icon: "assets/images/ic_home_add.svg", text: texts.add_new_device },
        { id: "settings", path: "/settings", icon: "assets/images/ic_home_settings.svg", text: texts.settings_title },
        { id: "records", path: "/records", icon: "assets/images/ic_home_records.svg", text: texts.records_title },
        { id: "faq", path: "/faq", icon: "assets/images/ic_home_faq.svg", text: texts.faq_title },
        { id: "helpdesk", path: "/helpdesk", icon: "assets/images/ic_home_feedback.svg", text: texts.settings_help_desk },
        { id: "logout", path: "", icon: "assets/images/ic_home_logout.svg", text: texts.logout_button }
    ]

    function hasDialog(path) {
        return path === "" || RouterConfiguration.dialog(path).screen !== undefined
    }

    function openEntry(entry) {
        if (entry.id === "logout")
            screen.viewModel.logout()
        else {
            const dialog = Dialogs.openDialog(screen, entry.path, {})
            // The menu entry that had the keys is gone with the menu: the tile takes them back.
            if (dialog)
                dialog.closed.connect(function () { parentUnitTile.forceActiveFocus() })
        }
    }

    background: Rectangle { color: Style.surface }

    header: ToolBar {
        implicitHeight: Style.roundButtonSize + 2 * Style.spacingSmall
        background: Rectangle { color: Style.surface }

        IconButton {
            id: menuButton
            objectName: "homeMenuButton"
            anchors.left: parent.left
            anchors.leftMargin: Style.spacingSmall
            anchors.verticalCenter: parent.verticalCenter
            asset: "assets/images/ic_menu.svg"
            iconSize: Style.iconSize
            width: Style.roundButtonSize
            height: Style.roundButtonSize
            padding: (Style.roundButtonSize - Style.iconSize) / 2
            Accessible.name: "menu"
            onClicked: menu.open()

            Menu {
                id: menu
                objectName: "homeMenu"
                y: menuButton.height
                Repeater {
                    model: screen.menuEntries
                    delegate: MenuItem {
                        required property var modelData
                        objectName: "homeMenu:" + modelData.id
                        enabled: screen.hasDialog(modelData.path)
                        height: 48
                        contentItem: Row {
                            spacing: 16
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
                        onTriggered: screen.openEntry(modelData)
                    }
                }
            }
        }
    }

    ListenErrors {
        viewModel: screen.viewModel
        screen: screen
    }

    ScaffoldWithLoader {
        anchors.fill: parent
        loading: screen.viewModel.loading

        Flickable {
            anchors.fill: parent
            contentHeight: Math.max(height, column.height + 2 * Style.spacingLarge)
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Column {
                id: column
                anchors.horizontalCenter: parent.horizontalCenter
                y: Math.max(Style.spacingLarge, (parent.height - height) / 2)
                width: Math.min(parent.width - 2 * Style.spacingLarge, Style.contentMaxWidth)
                spacing: Style.spacingLarge

                AssetImage {
                    anchors.horizontalCenter: parent.horizontalCenter
                    asset: "assets/images/logo.svg"
                    size: Style.scaled(160)
                }

                Label {
                    objectName: "homeQuestion"
                    width: parent.width
                    text: screen.texts.dashboard_add_mobile_first_subtitle
                    font: Style.title
                    color: Style.ink
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }

                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: Style.spacingLarge

                    // Not offered on this computer yet.
                    Column {
                        width: 200
                        spacing: Style.spacingSmall
                        AssetImage {
                            anchors.horizontalCenter: parent.horizontalCenter
                            asset: "assets/images/ic_baby_station.svg"
                            size: 140
                        }
                        Label {
                            width: parent.width
                            text: screen.texts.baby_unit
                            font: Style.bodyBold
                            color: Style.ink
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                        }
                        Label {
                            width: parent.width
                            text: screen.texts.coming_soon_title
                            font: Style.body
                            color: Style.errorText
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                        }
                    }

                    AbstractButton {
                        id: parentUnitTile
                        objectName: "parentUnitTile"
                        width: 200
                        height: parentUnitContent.height
                        focus: true
                        hoverEnabled: true
                        Accessible.name: screen.texts.parent_unit
                        onClicked: screen.viewModel.startMonitoringAsPu()
                        Keys.onReturnPressed: screen.viewModel.startMonitoringAsPu()
                        Keys.onEnterPressed: screen.viewModel.startMonitoringAsPu()

                        Rectangle {
                            anchors.fill: parent
                            anchors.margins: -Style.spacingTiny
                            radius: Style.spacingSmall
                            color: "transparent"
                            border.color: Style.primary
                            border.width: parentUnitTile.activeFocus ? 2 : 0
                        }

                        Column {
                            id: parentUnitContent
                            width: parent.width
                            spacing: Style.spacingSmall
                            AssetImage {
                                anchors.horizontalCenter: parent.horizontalCenter
                                asset: "assets/images/ic_parent_unit.svg"
                                size: 140
                            }
                            Label {
                                width: parent.width
                                text: screen.texts.parent_unit
                                font: Style.bodyBold
                                color: Style.ink
                                horizontalAlignment: Text.AlignHCenter
                                wrapMode: Text.Wrap
                            }
                        }
                    }
                }

                Label {
                    objectName: "pairedDeviceName"
                    width: parent.width
                    visible: screen.viewModel.pairedDeviceName.length > 0
                    text: screen.texts.vemmo_paired_message.replace("%@", screen.viewModel.pairedDeviceName)
                    font: Style.body
                    color: Style.ink
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }

                PrimaryButton {
                    objectName: "addNewDeviceButton"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: screen.texts.add_new_device
                    enabled: screen.hasDialog(screen.addDevicePath)
                    onClicked: screen.openEntry(screen.menuEntries[0])
                }
            }
        }
    }

    Connections {
        target: screen.viewModel
        function onHomeEvent(event) {
            switch (event.name) {
            case "Logout":
                RouterConfiguration.router.go("/auth")
                break
            case "SelectDevice":
                screen.selectDevice(event.subjects[0], event.devices)
                break
            case "SelectSubjects":
                Dialogs.showSelectSubjectsDialog(screen, [], function (ids) {
                    if (ids.length > 0)
                        screen.viewModel.startMonitoringSubjects(ids)
                })
                break
            case "StartMonitoringMulti":
            case "StartMonitoringSingle":
                screen.router.push("/master", event.subjects)
                break
            }
        }
    }

    // Which online camera unit should start watching the subject; monitoring opens in either case.
    function selectDevice(subject, devices) {
        Dialogs.showSelectDeviceDialog(screen, subject.name, devices, function (deviceId) {
            if (deviceId)
                screen.viewModel.callMonitorOnDevice(deviceId, subject.uuid)
            screen.router.push("/master", [subject])
        })
    }

    // Back from monitoring: the tile is ready for Return again.
    StackView.onActivated: parentUnitTile.forceActiveFocus()

    Component.onCompleted: {
        viewModel.load()
        parentUnitTile.forceActiveFocus()
    }
    Component.onDestruction: viewModel.dispose()
}
