import QtQuick
import QtQuick.Controls
import Wimsy

// The frame of the station's dialogs: a rounded card centred over a dimmed window, an optional
// title, and the round close button in the top corner (the end of the line the text starts on).
// Content goes in as children and is laid out in a column of the frame's inner width.
Popup {
    id: frame

    property string title
    property bool showCloseButton: true
    property real maxWidth: Style.contentMaxWidth
    property color surface: Style.surface
    property color titleColor: Style.ink
    default property alias content: body.data
    readonly property real innerWidth: availableWidth

    signal closeClicked()

    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(maxWidth, (parent ? parent.width : maxWidth) - 2 * Style.spacingMedium)
    height: Math.min(implicitHeight, (parent ? parent.height : 600) - 2 * Style.spacingMedium)
    padding: Style.spacingLarge
    topPadding: Style.spacingLarge

    Overlay.modal: Rectangle {
        color: Style.scrim
    }

    // A popup lives in the window's overlay, outside the screens' mirrored tree: it follows the
    // language's direction itself.
    background: Rectangle {
        radius: Style.radiusMedium
        color: frame.surface
        LayoutMirroring.enabled: Qt.application.layoutDirection === Qt.RightToLeft
        LayoutMirroring.childrenInherit: true
    }

    contentItem: Flickable {
        LayoutMirroring.enabled: Qt.application.layoutDirection === Qt.RightToLeft
        LayoutMirroring.childrenInherit: true
        implicitHeight: column.height
        contentHeight: column.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        // A plain column: its height is what wrapped texts really take, so nothing is cut off.
        Column {
            id: column
            width: parent.width
            spacing: Style.spacingMedium

            Text {
                objectName: "dialogFrameTitle"
                width: parent.width
                visible: frame.title !== ""
                // Keep clear of the close button in the corner.
                leftPadding: frame.showCloseButton ? 24 : 0
                rightPadding: frame.showCloseButton ? 24 : 0
                text: frame.title
                font: Style.headline
                color: frame.titleColor
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }

            Column {
                id: body
                width: parent.width
                spacing: Style.spacingMedium
            }
        }
    }

    CloseButton {
        objectName: "dialogFrameClose"
        parent: frame.background
        visible: frame.showCloseButton
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 10
        onClicked: {
            frame.closeClicked()
            frame.close()
        }
    }
}
