import QtQuick
import QtQuick.Controls
import Wimsy

// One child in the grid: name, monitoring time and stop button on top; the child's state, picture
// or live video below; the main buttons at the bottom. A tap anywhere else opens the child full
// screen.
Rectangle {
    id: cell

    required property var subject
    required property SubjectViewmodel model
    readonly property MasterSubject session: model ? model.masterSubject : null
    signal selected()
    signal stopRequested()
    // The unit could not be sent a change (the broker did not take it); the value was put back.
    signal controlNotSent()

    readonly property var texts: AppLocalizations.of(cell)

    Connections {
        target: cell.session
        function onControlNotSent(subtype) { cell.controlNotSent() }
    }
    readonly property bool disconnected: session === null || session.connectionStatus === ConnectionStatus.disconnected
    readonly property bool awake: session !== null && session.activeState === ActiveState.active
    readonly property bool videoOn: model !== null && model.videoOn

    radius: Style.radiusMedium
    color: Style.black
    clip: true

    // Taps that reach no button open the child full screen.
    TapHandler {
        onTapped: cell.selected()
    }

    Item {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 64

        Label {
            objectName: "cellName"
            anchors.left: parent.left
            anchors.right: times.left
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: Style.spacingMedium
            text: cell.subject.name || ""
            // Explicit, so it follows the layout's direction (a Latin name in Arabic stands right).
            horizontalAlignment: Text.AlignLeft
            font: Style.title
            color: Style.white
            elide: Text.ElideRight
        }
        Column {
            id: times
            anchors.right: stop.left
            anchors.rightMargin: Style.spacingSmall
            anchors.verticalCenter: parent.verticalCenter
            Label {
                objectName: "monitoringTime"
                anchors.right: parent.right
                text: MonitoringLook.duration(cell.model ? cell.model.monitoringTime : 0)
                font: Style.labelBold
                color: Style.white
            }
            Label {
                anchors.right: parent.right
                text: cell.texts.monitoring_time
                font: Style.caption
                color: Style.white
            }
        }
        IconButton {
            id: stop
            objectName: "cellStopButton"
            anchors.right: parent.right
            anchors.rightMargin: Style.spacingSmall
            anchors.verticalCenter: parent.verticalCenter
            iconSize: 40
            asset: "assets/images/ic_stop_monitoring_red_on_white.svg"
            onClicked: cell.stopRequested()
        }
    }

    Rectangle {
        id: content
        objectName: "cellContent"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: header.bottom
        anchors.bottom: buttons.top
        anchors.bottomMargin: Style.spacingSmall
        color: cell.awake ? Style.awake : Style.asleep

        Rectangle {
            anchors.fill: parent
            visible: cell.videoOn
            color: Style.videoBackground
            RendererVideoOutput {
                objectName: "remoteVideo"
                anchors.fill: parent
                renderer: cell.session ? cell.session.remoteRenderer : null
            }
        }

        MonitoringTopRow {
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: Style.spacingSmall
            model: cell.model
        }

        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            anchors.topMargin: Style.spacingHuge + Style.spacingSmall
            spacing: 2
            Label {
                objectName: "statusText"
                anchors.horizontalCenter: parent.horizontalCenter
                text: cell.model ? cell.model.statusText : ""
                font: Style.subtitle
                color: Style.white
            }
            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                text: MonitoringLook.duration(cell.model ? cell.model.activityTime : 0)
                font: Style.label
                color: Style.white
            }
            LivenessBadge {
                objectName: "liveness"
                anchors.horizontalCenter: parent.horizontalCenter
                model: cell.model
                small: true
                maxWidth: cell.width - 2 * Style.spacingMedium
            }
        }

        SubjectAvatar {
            objectName: "subjectImage"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: Style.spacingSmall
            visible: !cell.videoOn
            size: Math.max(40, Math.min(Style.windowHeight < 600 ? 100 : 200, content.height - 96))
            subject: cell.subject
            // A grid cell animates the child while the unit is there.
            animation: cell.disconnected || cell.session === null ? ""
                     : cell.awake ? "assets/anim/anim_noisy.json"
                     : cell.session.activeState === ActiveState.inactive ? "assets/anim/anim_asleep.json" : ""
        }

        TalkingWithVideoView {
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            anchors.margins: Style.spacingSmall
            visible: cell.model !== null && cell.model.talkOn
            model: cell.model
            size: 120
        }
    }

    MonitoringButtons {
        id: buttons
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Style.spacingSmall
        model: cell.model
        inGrid: true
        iconSize: 44
    }
}
