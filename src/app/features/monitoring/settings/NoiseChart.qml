import QtQuick
import Wimsy

// The recent sound levels of the child, newest at the right: a column of dots per level, red in
// the rows above the threshold, over a timeline from 0:00 to the monitoring time. Time runs left
// to right in every language.
Item {
    id: chart

    property var viewModel: null
    property int threshold: 60
    property var history: []
    // The monitoring time as hours:minutes; empty: no time labels.
    property string timeText

    readonly property var geometry: viewModel && width > 0 && height > 0
                                    ? viewModel.noiseChart(width, height, threshold, history) : ({ dots: [] })

    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true

    Repeater {
        model: chart.geometry.dots

        Rectangle {
            required property var modelData

            x: modelData.x + 2
            y: modelData.y + 2
            width: 8
            height: 8
            radius: 4
            color: modelData.kind === "loud" ? Style.chartDotLoud
                 : modelData.kind === "quiet" ? Style.chartDotQuiet : "transparent"
        }
    }

    AssetImage {
        id: timeline
        objectName: "noiseTimeline"
        anchors.left: parent.left
        anchors.right: parent.right
        y: chart.height - 52 + 4
        height: 12
        asset: "assets/images/noise_timeline.svg"
        fillMode: Image.Stretch
    }

    Text {
        objectName: "noiseChartStart"
        anchors.left: parent.left
        anchors.top: timeline.bottom
        anchors.topMargin: Style.spacingTiny
        visible: chart.timeText !== ""
        text: "0:00"
        font: Style.caption
        color: Style.inkSecondary
    }

    Text {
        objectName: "noiseChartTime"
        anchors.right: parent.right
        anchors.top: timeline.bottom
        anchors.topMargin: Style.spacingTiny
        visible: chart.timeText !== ""
        text: chart.timeText
        font: Style.caption
        color: Style.inkSecondary
    }
}
