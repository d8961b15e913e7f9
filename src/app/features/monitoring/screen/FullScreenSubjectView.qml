import QtQuick
import QtQuick.Controls
import Wimsy

// One child over the whole body: the child's state in colour, the live picture when asked for, the
// unit's network, battery and motion switch, the status and how long it has lasted, the picture or
// the connecting animation, talk-back, the main buttons, the monitoring time and the stop button.
Item {
    id: view

    required property var subject
    required property SubjectViewmodel model
    readonly property MasterSubject session: model ? model.masterSubject : null
    // Asks to stop this subject (the screen confirms first).
    signal stopRequested()
    // The unit could not be sent a change (the broker did not take it); the value was put back.
    signal controlNotSent()

    readonly property var texts: AppLocalizations.of(view)

    Connections {
        target: view.session
        function onControlNotSent(subtype) { view.controlNotSent() }
    }
    readonly property bool hasState: session !== null
    readonly property bool connected: hasState && session.connectionStatus === ConnectionStatus.connected
    readonly property bool disconnected: !hasState || session.connectionStatus === ConnectionStatus.disconnected
    readonly property bool awake: hasState && session.activeState === ActiveState.active
    readonly property bool connecting: hasState && session.isConnecting
    readonly property bool videoOn: model !== null && model.videoOn
    readonly property bool talkOn: model !== null && model.talkOn
    readonly property bool compact: width < Style.compactWidth

    Rectangle {
        objectName: "subjectArea"
        anchors.fill: parent
        color: view.awake ? Style.awake : Style.asleep
    }

    Rectangle {
        anchors.fill: parent
        visible: view.videoOn
        color: Style.black
        RendererVideoOutput {
            objectName: "remoteVideo"
            anchors.fill: parent
            renderer: view.session ? view.session.remoteRenderer : null
        }
    }

    MonitoringTopRow {
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: Style.spacingMedium
        model: view.model
        iconSize: Style.scaled(30)
    }

    // Over the live picture the status keeps a dim backdrop, so a bright picture never hides it.
    Rectangle {
        anchors.fill: centre
        anchors.margins: -Style.spacingSmall
        visible: view.videoOn
        radius: Style.radiusSmall
        color: "#80000000"
    }

    Column {
        id: centre
        z: 1
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: Style.centreScaled(56)
        spacing: Style.spacingSmall

        Label {
            objectName: "statusText"
            anchors.horizontalCenter: parent.horizontalCenter
            text: view.model ? view.model.statusText : ""
            font: Style.status
            color: Style.white
        }
        Label {
            objectName: "activityTime"
            anchors.horizontalCenter: parent.horizontalCenter
            text: MonitoringLook.duration(view.model ? view.model.activityTime : 0)
            font: Style.body
            color: Style.white
        }
        LivenessBadge {
            id: liveness
            objectName: "liveness"
            anchors.horizontalCenter: parent.horizontalCenter
            model: view.model
            maxWidth: view.width - 2 * Style.spacingLarge
        }
    }

    SubjectAvatar {
        objectName: "subjectImage"
        anchors.centerIn: parent
        // Below the band that says the child cannot be heard, never under it.
        anchors.verticalCenterOffset: -Style.centreScaled(20) + liveness.bandSpace
        visible: !view.videoOn && !view.connecting
        size: Math.min(Style.centreScaled(362), view.height - 2 * Style.scaled(150) - liveness.bandSpace)
        subject: view.subject
        // The full-screen view animates the child only while the unit is away.
        animation: !view.disconnected ? ""
                 : view.awake ? "assets/anim/anim_noisy.json"
                 : view.hasState && view.session.activeState === ActiveState.inactive ? "assets/anim/anim_asleep.json" : ""
    }

    AnimatedCircularProgress {
        objectName: "connectingAnimation"
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -Style.centreScaled(20)
        visible: view.connecting
        size: Math.min(Style.centreScaled(240), view.height - 2 * Style.scaled(150))
        strokeWidth: Style.centreScaled(8)
        LottieView {
            anchors.fill: parent
            asset: "assets/anim/anim_loading.json"
            playing: parent.visible
        }
    }

    Row {
        objectName: "bottomLeft"
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: Style.spacingMedium
        anchors.bottomMargin: Style.spacingMedium + (view.compact ? Style.scaled(66) + mainButtons.height : 0)
        spacing: Style.spacingMedium
        TalkingWithVideoView {
            visible: view.talkOn
            model: view.model
            size: Style.scaled(200)
        }
        IconButton {
            objectName: "torchButton"
            anchors.bottom: parent.bottom
            visible: view.videoOn
            iconSize: Style.scaled(Style.roundButtonSize)
            dimmed: !view.connected
            readonly property int brightness: view.session ? view.session.torchBrightness : 0
            asset: brightness === 0 ? "assets/images/ic_switch_torch_on.svg" : "assets/images/ic_switch_torch_off.svg"
            onClicked: view.model.switchTorch(brightness === 0)
        }
    }

    MonitoringButtons {
        id: mainButtons
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Style.spacingLarge
        model: view.model
        iconSize: Style.scaled(64)
    }

    Row {
        objectName: "bottomRight"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Style.spacingMedium
        anchors.bottomMargin: Style.spacingMedium + (view.compact ? Style.scaled(66) + mainButtons.height : 0)
        spacing: Style.spacingMedium
        Column {
            anchors.verticalCenter: parent.verticalCenter
            Label {
                objectName: "monitoringTime"
                anchors.right: parent.right
                text: MonitoringLook.duration(view.model ? view.model.monitoringTime : 0)
                font: Style.bodyBold
                color: Style.white
            }
            Label {
                anchors.right: parent.right
                text: view.texts.monitoring_time
                font: Style.label
                color: Style.white
            }
        }
        IconButton {
            objectName: "stopButton"
            iconSize: Style.scaled(Style.roundButtonSize)
            asset: "assets/images/ic_stop_monitoring_red_on_white.svg"
            onClicked: view.stopRequested()
        }
    }
}
