import QtQuick
import Wimsy

// The noise sensitivity slider: a handle between the quiet and the loud icon, under a badge that
// names the level (low, medium, high). It starts at the threshold it is given; a drag moves only
// the handle, letting go sends the threshold. Left and Right move it by 5 and send at once.
Item {
    id: slider

    property var viewModel: null
    // Where the handle starts, read once: later reports of the unit do not move it.
    property int threshold: 60
    property real position: 0
    readonly property real track: viewModel ? width - 68 : 0
    readonly property real ends: 34
    readonly property bool rightToLeft: Qt.application.layoutDirection === Qt.RightToLeft
    readonly property string level: viewModel ? viewModel.sensitivityLevel(position) : "medium"
    readonly property var texts: AppLocalizations.of(slider)

    function handleCentre() {
        const along = ends + position * Math.max(0, track)
        return rightToLeft ? width - along : along
    }
    function dragTo(x) {
        const along = rightToLeft ? width - ends - x : x - ends
        position = viewModel.sensitivityDrag(along, track, position)
    }
    function send() {
        viewModel.releaseSensitivity(position, track)
    }

    implicitHeight: badge.height + Style.spacingTiny + 48
    activeFocusOnTab: true
    Component.onCompleted: position = viewModel ? viewModel.sensitivityPosition(threshold) : 0

    Keys.onLeftPressed: {
        dragTo(handleCentre() - 0.05 * track)
        send()
    }
    Keys.onRightPressed: {
        dragTo(handleCentre() + 0.05 * track)
        send()
    }

    AssetImage {
        anchors.left: parent.left
        anchors.verticalCenter: line.verticalCenter
        asset: "assets/images/ic_noise_low.svg"
    }

    AssetImage {
        anchors.right: parent.right
        anchors.verticalCenter: line.verticalCenter
        asset: "assets/images/ic_noise_high.svg"
    }

    Rectangle {
        id: line
        x: slider.ends
        width: Math.max(0, slider.track)
        y: badge.height + Style.spacingTiny + 24 - height / 2
        height: 6
        radius: 3
        color: Style.divider
    }

    Rectangle {
        id: badge
        objectName: "volumeSliderBadge"
        x: Math.max(0, Math.min(slider.width - width, slider.handleCentre() - width / 2))
        width: Math.max(72, badgeText.implicitWidth + 2 * Style.spacingSmall)
        height: 28
        radius: height / 2
        color: slider.level === "low" ? Style.levelLow : slider.level === "high" ? Style.levelHigh : Style.levelMedium

        Text {
            id: badgeText
            objectName: "volumeSliderLevel"
            anchors.centerIn: parent
            text: slider.texts["noise_sensitivity_level_" + slider.level]
            font: Style.labelBold
            color: slider.level === "medium" ? Style.ink : Style.white
        }
    }

    AssetImage {
        objectName: "volumeSliderHandle"
        size: 48
        x: slider.handleCentre() - 24
        y: badge.height + Style.spacingTiny
        asset: "assets/images/ic_slider_handle.svg"
    }

    Rectangle {
        visible: slider.activeFocus
        x: slider.handleCentre() - 26
        y: badge.height + Style.spacingTiny - 2
        width: 52
        height: 52
        radius: 26
        color: "transparent"
        border.width: 2
        border.color: Style.turquoise
    }

    MouseArea {
        objectName: "volumeSliderArea"
        anchors.fill: parent
        preventStealing: true
        onPressed: mouse => {
            slider.forceActiveFocus()
            slider.dragTo(mouse.x)
        }
        onPositionChanged: mouse => slider.dragTo(mouse.x)
        onReleased: slider.send()
    }
}
