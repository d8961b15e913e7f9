import QtQuick
import Wimsy

// The connecting animation's frame: a white disc with a turquoise ring that fills with ease-in-out
// while the whole ring turns once, every 3 seconds. The content (the loading animation) sits in it.
Rectangle {
    id: progress

    property real size: 200
    property real strokeWidth: 8
    property real value: 0
    default property alias content: holder.data

    width: size
    height: size
    radius: size / 2
    color: Style.white

    Canvas {
        id: ring
        anchors.fill: parent
        rotation: 0
        onPaint: {
            const context = getContext("2d")
            context.reset()
            context.lineWidth = progress.strokeWidth
            context.strokeStyle = Style.turquoise
            context.lineCap = "round"
            context.beginPath()
            const centre = width / 2
            const start = -Math.PI / 2
            context.arc(centre, centre, centre - progress.strokeWidth / 2, start, start + 2 * Math.PI * progress.value)
            context.stroke()
        }
    }
    onValueChanged: ring.requestPaint()

    Item {
        id: holder
        anchors.fill: parent
        anchors.margins: progress.strokeWidth * 2
    }

    ParallelAnimation {
        running: progress.visible
        loops: Animation.Infinite
        NumberAnimation {
            target: progress
            property: "value"
            from: 0
            to: 0.99
            duration: 3000
            easing.type: Easing.InOutQuad
        }
        NumberAnimation {
            target: ring
            property: "rotation"
            from: 0
            to: 360
            duration: 3000
        }
    }
}
