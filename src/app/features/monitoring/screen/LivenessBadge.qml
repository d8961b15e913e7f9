import QtQuick
import QtQuick.Controls
import Wimsy

// Under a child's status: whether the child is heard now ("Live", "Last heard 12 s ago"); when the
// child can no longer be heard, a red band that says so and why; heard again while the alarm still
// sounds, a green band "Connection restored".
Column {
    id: badge

    required property SubjectViewmodel model
    // The grid's cells are small: smaller type there.
    property bool small: false
    // The widest the band may be (the area it sits in, less margins).
    property real maxWidth: 300

    readonly property var texts: AppLocalizations.of(badge)
    readonly property SubjectLiveness liveness: model ? model.liveness : null
    readonly property bool lost: liveness !== null && liveness.lost
    readonly property bool restored: liveness !== null && liveness.restored && !lost
    // The room the band takes while it shows (pictures below make way for it).
    readonly property real bandSpace: band.visible ? band.height + spacing : 0

    // Dark enough for white text on it, and apart from the awake child's pink-red.
    readonly property color lostColour: "#A3122A"
    readonly property color restoredColour: "#0B7A5E"

    spacing: Style.spacingTiny

    function heardText() {
        if (!liveness)
            return ""
        if (liveness.state === "live")
            return texts.liveness_live
        const seconds = liveness.lastHeardSeconds
        if (seconds < 0)
            return ""
        if (seconds < 60)
            return AppLocalizations.formatStringWithOneNumberArgument(texts.liveness_last_heard_seconds, seconds)
        return AppLocalizations.formatStringWithOneNumberArgument(texts.liveness_last_heard_minutes, Math.floor(seconds / 60))
    }

    function reasonText() {
        switch (liveness ? liveness.reason : "") {
        case "sound": return texts.liveness_reason_sound
        case "unreachable": return texts.liveness_reason_unreachable
        case "left": return texts.liveness_reason_left
        case "noUnit": return texts.liveness_reason_no_unit
        default: return ""
        }
    }

    Label {
        objectName: "lastHeard"
        anchors.horizontalCenter: parent.horizontalCenter
        visible: text !== ""
        text: badge.heardText()
        font: badge.small ? Style.caption : Style.label
        color: Style.white
    }

    Rectangle {
        id: band
        objectName: badge.lost ? "livenessLostBand" : "livenessRestoredBand"
        anchors.horizontalCenter: parent.horizontalCenter
        visible: badge.lost || badge.restored
        width: Math.min(badge.maxWidth, Math.max(title.implicitWidth, reason.implicitWidth) + 2 * Style.spacingMedium)
        height: bandText.implicitHeight + 2 * Style.spacingSmall
        radius: Style.radiusSmall
        color: badge.lost ? badge.lostColour : badge.restoredColour
        border.width: 2
        border.color: Style.white

        Column {
            id: bandText
            anchors.centerIn: parent
            width: parent.width - 2 * Style.spacingSmall
            spacing: 2
            Label {
                id: title
                objectName: "livenessTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: badge.lost ? badge.texts.liveness_lost_title : badge.texts.liveness_restored
                font: badge.small ? Style.labelBold : Style.bodyBold
                color: Style.white
            }
            Label {
                id: reason
                objectName: "livenessReason"
                width: parent.width
                visible: badge.lost
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: badge.reasonText()
                font: badge.small ? Style.caption : Style.label
                color: Style.white
            }
        }
    }
}
