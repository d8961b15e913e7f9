import QtQuick
import Wimsy

// A subject's main buttons: video, sound, talk, camera switch. They show at half opacity while the
// unit is not connected. In the full-screen view they then do nothing; in a grid cell video, sound
// and talk stay tappable (the choice is kept for when the unit connects).
Row {
    id: buttons

    required property SubjectViewmodel model
    readonly property MasterSubject session: model ? model.masterSubject : null
    property bool inGrid: false
    property real iconSize: Style.roundButtonSize

    readonly property bool connected: session !== null && session.connectionStatus === ConnectionStatus.connected
    readonly property bool switchesActive: connected || inGrid

    spacing: iconSize / 2

    IconButton {
        objectName: "videoButton"
        iconSize: buttons.iconSize
        dimmed: !buttons.connected
        enabled: buttons.switchesActive
        asset: buttons.model && buttons.model.videoOn ? "assets/images/ic_switch_camera_off.svg"
                                                      : "assets/images/ic_switch_camera_on.svg"
        onClicked: buttons.model.switchVideoOn(!buttons.model.videoOn)
    }
    IconButton {
        objectName: "soundButton"
        iconSize: buttons.iconSize
        dimmed: !buttons.connected
        enabled: buttons.switchesActive
        asset: buttons.model && buttons.model.muted ? "assets/images/ic_switch_sound_off.svg"
                                                    : "assets/images/ic_switch_sound_on.svg"
        onClicked: buttons.model.switchMute(!buttons.model.muted)
    }
    IconButton {
        objectName: "talkButton"
        iconSize: buttons.iconSize
        dimmed: !buttons.connected
        enabled: buttons.switchesActive
        asset: buttons.model && buttons.model.talkOn ? "assets/images/ic_switch_microphone_off.svg"
                                                     : "assets/images/ic_switch_microphone_on.svg"
        onClicked: buttons.model.switchTalk(!buttons.model.talkOn)
    }
    IconButton {
        objectName: "cameraSwitchButton"
        iconSize: buttons.iconSize
        visible: buttons.session !== null && buttons.session.cameras !== null
        readonly property bool canSwitch: buttons.session !== null && buttons.session.canSwitchCamera
        dimmed: !canSwitch || (!buttons.inGrid && !buttons.connected)
        enabled: canSwitch && (buttons.inGrid || buttons.connected)
        asset: buttons.session && buttons.session.cameraState.orientation === CameraOrientation.back
               ? "assets/images/ic_switch_camera_front.svg" : "assets/images/ic_switch_camera_back.svg"
        onClicked: buttons.model.switchCamera()
    }
}
