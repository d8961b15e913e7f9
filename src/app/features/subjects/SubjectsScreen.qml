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

    readonly property Router router: StackView.view && StackView.view.router ? StackView.view.router
                                                                              : SettingsRouterConfiguration.router

    signal subjectsChosen(var ids)
    signal closeRequested()

    // A new child (null) or the given one in the subject dialog; on its answer the list is loaded
    // again with every picture fetched anew.
    function openDetail(subject) {
        const component = Qt.createComponent("SubjectDetailDialog.qml")
        if (component.status === Component.Error) {
            console.error("SubjectDetailDialog failed: " + component.errorString())
            return
        }
        const dialog = component.createObject(screen.Window.window.contentItem, { subject: subject })
        dialog.closed.connect(function () {
            if (dialog.result === true)
                screen.viewModel.loadSubjects(true, true)
            dialog.destroy()
        })
        dialog.open()
    }

    function confirmDelete(subject) {
        const component = Qt.createComponent("qrc:/qt/qml/Wimsy/ui/controls/DeleteDialog.qml")
        const dialog = component.createObject(screen.Window.window.contentItem, {
            objectName: "deleteSubjectDialog",
            title: screen.texts.warning_title,
            text: screen.texts.subject_delete_message,
            yesText: screen.texts.yes_button_title,
            noText: screen.texts.no_button_title
        })
        dialog.onConfirm = function () {
            dialog.close()
            screen.viewModel.deleteSubject(subject.id)
        }
        dialog.open()
    }

    background: Item {}

    header: SettingsTopBar {
        title: screen.texts.master_subject_picker_title
        // In the settings the page goes back; as its own dialog it closes.
        showBack: !screen.closable
        showClose: screen.closable
        actionText: screen.texts.button_add_child
        actionIcon: "assets/images/ic_add16.svg"
        actionObjectName: "subjectsAdd"
        onBack: screen.router.pop()
        onCloseClicked: screen.closeRequested()
        onAction: screen.openDetail(null)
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
                        deletable: modelData.canBeDeleted === true
                                   && screen.viewModel.initialSelectedIds.indexOf(modelData.id) === -1
                        onToggled: screen.viewModel.changeSelection(modelData.id)
                        onEditClicked: screen.openDetail(modelData)
                        onDeleteClicked: screen.confirmDelete(modelData)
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
