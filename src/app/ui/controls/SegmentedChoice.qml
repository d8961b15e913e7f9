import QtQuick
import QtQuick.Controls
import Wimsy

// A choice of one among a few, side by side in a rounded track (the motion intensities, for
// example). `options` are the texts in order; a tap reports the index through `selected`, and the
// owner sets `currentIndex` from its state.
Rectangle {
    id: choice

    property var options: []
    property int currentIndex: -1

    signal selected(int index)

    implicitWidth: 320
    implicitHeight: 44
    radius: height / 2
    color: Style.mist
    border.width: 1
    border.color: Style.divider

    Row {
        id: segments
        anchors.fill: parent
        anchors.margins: 3

        Repeater {
            model: choice.options

            AbstractButton {
                id: segment

                required property int index
                required property string modelData

                objectName: "segment" + index
                width: segments.width / Math.max(1, choice.options.length)
                height: segments.height
                checkable: false
                checked: index === choice.currentIndex
                hoverEnabled: true
                focusPolicy: Qt.TabFocus
                onClicked: choice.selected(index)

                background: Rectangle {
                    radius: height / 2
                    color: segment.checked ? Style.buttonFill
                                           : segment.hovered ? Qt.rgba(0, 0, 0, 0.04) : "transparent"
                    border.width: segment.visualFocus ? 2 : 0
                    border.color: Style.turquoise
                    Behavior on color {
                        ColorAnimation { duration: Style.shortAnimation }
                    }
                }

                contentItem: Text {
                    text: segment.modelData
                    font: segment.checked ? Style.labelBold : Style.label
                    color: segment.checked ? Style.white : Style.ink
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                }
            }
        }
    }
}
