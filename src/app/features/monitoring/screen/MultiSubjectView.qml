import QtQuick
import QtQuick.Controls
import Wimsy

// Every watched child side by side on the grid's colour, laid out by MonitoringLook.gridLayout:
// one row stands still, more rows scroll; the cells of a row share its width.
Rectangle {
    id: grid

    required property var subjects
    // The view model of a subject id.
    required property var modelFor
    signal subjectSelected(string subjectId)
    signal stopRequested(string subjectId)
    signal controlNotSent()

    readonly property var layout: MonitoringLook.gridLayout(width, height, subjects.length)
    readonly property int gap: Style.spacingSmall

    color: Style.tealDark

    Flickable {
        anchors.fill: parent
        contentHeight: rows.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        interactive: grid.layout.rows > 1
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: rows
            width: parent.width
            Repeater {
                model: grid.layout.rowSizes
                delegate: Row {
                    id: row
                    required property int index
                    required property var modelData
                    readonly property int first: index * grid.layout.columns
                    height: grid.layout.cellHeight
                    Repeater {
                        model: row.modelData
                        delegate: Item {
                            id: slot
                            required property int index
                            readonly property var subject: grid.subjects[row.first + index]
                            width: rows.width / row.modelData
                            height: row.height
                            GridSubjectItem {
                                objectName: "gridCell:" + slot.subject.uuid
                                anchors.fill: parent
                                anchors.margins: grid.gap / 2
                                subject: slot.subject
                                model: grid.modelFor(slot.subject.uuid)
                                onSelected: grid.subjectSelected(slot.subject.uuid)
                                onStopRequested: grid.stopRequested(slot.subject.uuid)
                                onControlNotSent: grid.controlNotSent()
                            }
                        }
                    }
                }
            }
        }
    }
}
