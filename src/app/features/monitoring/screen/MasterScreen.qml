import QtQuick
import QtQuick.Controls
import Wimsy

// "/master": the children being watched, one full screen or all in a grid. The screen's scope owns
// the view models; leaving the screen by any path ends every subject's monitoring.
FocusScope {
    id: screen

    // The subjects to watch: maps of their records, as the route's extra value.
    property var extra: []

    readonly property var texts: AppLocalizations.of(screen)
    readonly property Router router: StackView.view && StackView.view.router ? StackView.view.router
                                                                               : RouterConfiguration.router
    readonly property MasterViewmodel master: scope.master
    readonly property bool hasState: master !== null
    readonly property var screenState: hasState ? master.screenState : null
    readonly property bool single: hasState && screenState.isSingle
    readonly property var singleSubject: single ? screenState.subject : null

    // Refusals of units asked to start, shown one at a time, every one of them.
    property var _rejections: []
    property var _rejectionAlert: null
    // The settings dialog this screen opened, while it is open: it reports unsent changes itself.
    property var _settingsDialog: null
    property double _controlNotSentShownAt: 0

    focus: true
    Keys.onEscapePressed: back()

    MasterScreenScope {
        id: scope
        subjects: screen.extra || []
    }

    Connections {
        target: screen.master
        function onError(error) {
            if (screen.visible)
                Dialogs.handleError(screen, error)
        }
        function onRejectedMonitoring(reason) {
            screen._rejections.push(reason)
            screen._showNextRejection()
        }
    }

    function _rejectionText(reason) {
        switch (reason) {
        case "isMaster": return texts.monitoring_rejection_master
        case "isSlave": return texts.monitoring_rejection_slave
        case "inBackground": return texts.monitoring_rejected_background
        default: return texts.monitoring_rejected_unimplemented
        }
    }

    function _showNextRejection() {
        if (_rejectionAlert || _rejections.length === 0 || !screen.visible)
            return
        const reason = _rejections.shift()
        _rejectionAlert = Dialogs.showAlert(screen, texts.info_message_title, _rejectionText(reason), [],
                                            "assets/anim/anim_error.json")
        if (!_rejectionAlert)
            return
        _rejectionAlert.objectName = "rejectionAlert"
        _rejectionAlert.closed.connect(function () {
            screen._rejectionAlert = null
            screen._showNextRejection()
        })
    }

    // A change the unit could not be sent, said once per burst (a slider drag sends many).
    function _onControlNotSent() {
        if (_settingsDialog)
            return
        const now = Date.now()
        if (now - _controlNotSentShownAt < 2000)
            return
        _controlNotSentShownAt = now
        messageBar.show(texts.control_not_sent)
    }

    function _trackSettingsDialog(dialog) {
        if (!dialog)
            return
        _settingsDialog = dialog
        dialog.closed.connect(function () {
            if (screen._settingsDialog === dialog)
                screen._settingsDialog = null
            // The keyboard comes back to the screen (Escape goes back).
            screen.forceActiveFocus()
        })
    }

    function close() {
        if (router.depth > 1)
            router.pop()
        else
            router.go("/home")
    }

    function stopAll() {
        scope.stopAll()
        close()
    }

    // Ends one subject's monitoring; the screen closes with the last one.
    function stopSubject(subjectId) {
        if (master.subjectCount <= 1) {
            stopAll()
            return
        }
        scope.stopSubject(subjectId)
    }

    function confirmThen(action) {
        MonitoringDialogs.showStopMonitoringDialog(screen, function (confirmed) {
            if (confirmed)
                action()
            else
                screen.forceActiveFocus()
        })
    }

    // More children into the grid: the ones watched now stay picked; only new ones come back.
    function addChildren() {
        const watched = screenState.subjects.map(function (subject) { return subject.uuid })
        Dialogs.showSelectSubjectsDialog(screen, watched, function (ids) {
            if (ids.length > 0 && screen.hasState)
                scope.addSubjects(ids)
        })
    }

    // Back: from one of several children to the grid; otherwise ask, then stop everything.
    function back() {
        if (!hasState)
            return
        if (single && screenState.hasOtherSubjects)
            master.deselectSubject()
        else
            confirmThen(stopAll)
    }

    function onMenu(id) {
        switch (id) {
        case "settings":
            _trackSettingsDialog(MonitoringSettingsDialogs.showMonitorSettingsDialog(screen, singleSubject.uuid))
            break
        case "notifications":
            _trackSettingsDialog(MonitoringSettingsDialogs.showNotificationsDialog(screen, singleSubject.uuid))
            break
        case "addNewSubject":
            addChildren()
            break
        case "stopAllMonitoring":
            confirmThen(stopAll)
            break
        }
    }

    Rectangle {
        id: appBar
        objectName: "monitoringAppBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: Style.roundButtonSize + Style.spacingSmall
        color: screen.single ? Style.black : Style.tealDark
        visible: screen.hasState

        IconButton {
            id: backButton
            objectName: "backButton"
            anchors.left: parent.left
            anchors.leftMargin: Style.spacingSmall
            anchors.verticalCenter: parent.verticalCenter
            visible: screen.single
            width: Style.roundButtonSize
            height: Style.roundButtonSize
            padding: (Style.roundButtonSize - Style.iconSize) / 2
            asset: "assets/images/ic_arrow_back_white.svg"
            iconSize: Style.iconSize
            mirrorsInRightToLeft: true
            onClicked: screen.back()
        }

        MonitoringMenuButton {
            id: gridMenu
            objectName: "gridMenuButton"
            anchors.left: parent.left
            anchors.leftMargin: Style.spacingSmall
            anchors.verticalCenter: parent.verticalCenter
            visible: !screen.single
            entries: [
                { id: "addNewSubject", text: screen.texts.button_add_child, icon: "assets/images/ic_home_add.svg",
                  enabled: RouterConfiguration.dialog("/selectSubjects").screen !== undefined },
                { id: "stopAllMonitoring", text: screen.texts.stop_all_monitoring, icon: "assets/images/ic_stop_monitoring.svg" }
            ]
            onChosen: (id) => screen.onMenu(id)
        }

        Label {
            objectName: "monitoringTitle"
            anchors.left: screen.single ? backButton.right : gridMenu.right
            anchors.right: subjectMenu.left
            anchors.leftMargin: Style.spacingSmall
            anchors.verticalCenter: parent.verticalCenter
            text: screen.single ? (screen.singleSubject ? screen.singleSubject.name : "") : screen.texts.multimonitor_title
            horizontalAlignment: Text.AlignLeft
            font: Style.title
            color: Style.white
            elide: Text.ElideRight
        }

        MonitoringMenuButton {
            id: subjectMenu
            objectName: "subjectMenuButton"
            anchors.right: parent.right
            anchors.rightMargin: Style.spacingSmall
            anchors.verticalCenter: parent.verticalCenter
            visible: screen.single
            entries: [
                { id: "settings", text: screen.texts.settings_title, icon: "assets/images/ic_home_settings.svg" },
                { id: "notifications", text: screen.texts.notifications_title, icon: "assets/images/ic_notifications.svg" }
            ]
            onChosen: (id) => screen.onMenu(id)
        }
    }

    Item {
        id: body
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: appBar.bottom
        anchors.bottom: parent.bottom

        Loader {
            anchors.fill: parent
            active: screen.single
            sourceComponent: FullScreenSubjectView {
                objectName: "fullScreenSubject"
                subject: screen.singleSubject || ({})
                model: screen.singleSubject ? scope.subject(screen.singleSubject.uuid) : null
                onStopRequested: {
                    const subjectId = subject.uuid
                    screen.confirmThen(function () { screen.stopSubject(subjectId) })
                }
                onControlNotSent: screen._onControlNotSent()
            }
        }

        Loader {
            anchors.fill: parent
            active: screen.hasState && !screen.single
            sourceComponent: MultiSubjectView {
                objectName: "subjectsGrid"
                subjects: screen.screenState ? screen.screenState.subjects : []
                modelFor: function (subjectId) { return scope.subject(subjectId) }
                onSubjectSelected: (subjectId) => screen.master.selectSubjectWithId(subjectId)
                onStopRequested: (subjectId) => screen.confirmThen(function () { screen.stopSubject(subjectId) })
                onControlNotSent: screen._onControlNotSent()
            }
        }
    }

    MessageBar {
        id: messageBar
    }

    // While the alarm sounds: a veil over the screen and the bar that stops it.
    Rectangle {
        anchors.fill: parent
        z: 3
        visible: alarmBar.visible
        color: "#66000000"
        MouseArea {
            anchors.fill: parent
        }
    }
    LivenessAlarmBar {
        id: alarmBar
        objectName: "livenessAlarmBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        z: 4
        alarm: scope.alarm
        nameOf: function (subjectId) {
            const subjects = screen.hasState ? screen.master.subjects : []
            for (let i = 0; i < subjects.length; ++i) {
                if (subjects[i].uuid === subjectId)
                    return subjects[i].name
            }
            return subjectId
        }
        onVisibleChanged: {
            if (!visible)
                screen.forceActiveFocus()
        }
    }

    Component.onCompleted: forceActiveFocus()
    // Opened from a dialog's answer: the keys come here once the screen is in place.
    StackView.onActivated: forceActiveFocus()
}
