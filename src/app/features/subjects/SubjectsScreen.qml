import QtQuick
import QtQuick.Controls
import Wimsy

// The account's children, one card each. In selection mode every card carries a mark to pick the
// child for monitoring, and "Start monitoring" hands over the newly picked ones. Children picked
// from the start (already being watched) stay picked.
Page {
    id: screen

    property bool selectionMode: false
    property var initialSelectedIds: []
    // Shows a close button in the top bar (the page fills a dialog of its own).
    property bool closable: false

    readonly property SubjectsViewModel viewModel: SubjectsViewModel {}
    readonly property var texts: AppLocalizations.of(screen)

    signal subjectsChosen(var ids)
    signal closeRequested()

    background: Item {}

    header: Item {
        implicitHeight: Style.roundButtonSize

        Label {
            objectName: "subjectsTitle"
            anchors.fill: parent
            anchors.leftMargin: Style.roundButtonSize
            anchors.rightMargin: Style.roundButtonSize
            text: screen.texts.master_subject_picker_title
            font: Style.headline
            color: Style.ink
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }

        CloseButton {
            objectName: "subjectsClose"
            visible: screen.closable
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            onClicked: screen.closeRequested()
        }
    }

    ListenErrors {
        viewModel: screen.viewModel
        screen: screen
    }

    ScaffoldWithLoader {
        anchors.fill: parent
        anchors.topMargin: Style.spacingSmall
        loading: screen.viewModel.loading

        Flickable {
            id: list
            anchors.fill: parent
            contentHeight: column.height
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: column
                width: list.width
                spacing: Style.spacingSmall

                Repeater {
                    model: screen.viewModel.subjects
                    delegate: SubjectCard {
                        required property var modelData
                        required property int index
                        objectName: "subjectCard" + index
                        width: column.width
                        subject: modelData
                        selectionMode: screen.selectionMode
                        selected: screen.viewModel.selectedIds.indexOf(modelData.id) !== -1
                        fixed: screen.viewModel.initialSelectedIds.indexOf(modelData.id) !== -1
                        onToggled: screen.viewModel.changeSelection(modelData.id)
                    }
                }

                PrimaryButton {
                    objectName: "startMonitoringButton"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: screen.selectionMode && screen.viewModel.selectedIds.length > 0
                    text: screen.texts.go_monitor_button_title
                    onClicked: screen.subjectsChosen(screen.viewModel.newlySelectedIds())
                }
            }
        }
    }

    Connections {
        target: screen.viewModel
        function onSelectDevice(subject, devices) {
            Dialogs.showSelectDeviceDialog(screen, subject.name, devices, function (deviceId) {
                if (deviceId)
                    screen.viewModel.callToMonitor(subject.id, deviceId)
            })
        }
    }

    Component.onCompleted: viewModel.start(initialSelectedIds || [])
    Component.onDestruction: viewModel.dispose()
}
