import QtQuick
import Wimsy

// Over a subject's picture: the unit's network and battery on the left, the motion-detection
// switch on the right.
Item {
    id: row

    required property SubjectViewmodel model
    readonly property MasterSubject session: model ? model.masterSubject : null
    property real iconSize: Style.iconSize

    height: Math.max(iconSize, motionButton.height)

    Row {
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        spacing: Style.spacingSmall
        AssetImage {
            objectName: "connectivityIcon"
            size: row.iconSize
            asset: row.session ? MonitoringLook.connectivityIcon(row.session.connectivityState) : ""
        }
        AssetImage {
            objectName: "batteryIcon"
            size: row.iconSize
            asset: row.session ? MonitoringLook.batteryIcon(row.session.batteryState.level, row.session.batteryState.state) : ""
        }
    }

    IconButton {
        id: motionButton
        objectName: "motionButton"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        iconSize: row.iconSize + 8
        readonly property bool detecting: row.session ? row.session.motionDetectionSettings.enable : false
        asset: detecting ? "assets/images/ic_motion_on.svg" : "assets/images/ic_motion_off.svg"
        onClicked: row.model.switchMotionDetection(!detecting)
    }
}
