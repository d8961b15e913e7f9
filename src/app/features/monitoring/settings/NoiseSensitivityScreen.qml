import QtQuick
import QtQuick.Controls
import Wimsy

// How loud the child must be before the parent is told: the recent sound levels as a chart with
// the threshold's rows in red, the slider that sets the threshold (sent when let go), and what it
// means. Works without the subject's view model too; the chart then has no time labels.
Item {
    id: screen

    required property string subjectId
    readonly property MonitoringSettingsSession lookup: MonitoringSettingsSession {
        subjectId: screen.subjectId
    }
    readonly property var viewModel: lookup.viewModel
    readonly property var subject: lookup.subject
    readonly property var subjectViewModel: lookup.subjectViewModel
    readonly property var texts: AppLocalizations.of(screen)

    Item {
        id: bar
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: Style.roundButtonSize

        BackTopBar {
            anchors.fill: parent
            padding: 0
            onBack: {
                const router = MonitoringSettingsDialogs.routerOf(screen)
                if (router)
                    router.pop()
            }
        }

        Text {
            objectName: "noiseSensitivityTitle"
            anchors.fill: parent
            anchors.leftMargin: Style.roundButtonSize + Style.spacingSmall
            anchors.rightMargin: Style.roundButtonSize + Style.spacingSmall
            text: screen.texts.noise_sensitivity_title
            font: Style.headline
            color: Style.ink
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
    }

    Rectangle {
        id: divider
        anchors.top: bar.bottom
        anchors.topMargin: Style.spacingSmall
        width: parent.width
        height: 1
        color: Style.divider
    }

    Flickable {
        anchors.top: divider.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: body.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: body
            width: parent.width
            topPadding: Style.spacingMedium
            spacing: Style.spacingMedium

            NoiseChart {
                objectName: "noiseChart"
                width: parent.width
                height: 144
                viewModel: screen.viewModel
                threshold: screen.subject ? screen.subject.audioThreshold : 60
                history: screen.subject ? screen.subject.audioLevelHistory : []
                timeText: screen.subjectViewModel ? screen.subjectViewModel.monitoringTimeMinutes : ""
            }

            VolumeSlider {
                objectName: "volumeSlider"
                width: parent.width
                viewModel: screen.viewModel
                // Where the handle starts; later reports of the unit do not move it.
                threshold: screen.subject ? screen.subject.audioThreshold : 60
            }

            Text {
                objectName: "noiseSensitivityDescription"
                width: parent.width
                leftPadding: Style.spacingLarge
                rightPadding: Style.spacingLarge
                text: screen.texts.noise_sensitivity_wimsy_lite_description
                font: Style.body
                color: Style.ink
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
        }
    }
}
