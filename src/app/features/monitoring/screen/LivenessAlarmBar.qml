import QtQuick
import QtQuick.Controls
import Wimsy

// Over the whole monitoring screen while the liveness alarm sounds: who cannot be heard, and
// "Stop alarm", focused so that Enter or Space (a parent fumbling in the dark) stops it.
Rectangle {
    id: bar

    required property LivenessAlarm alarm
    // The name of a subject id, as the screen knows its subjects.
    property var nameOf: function (subjectId) { return subjectId }

    readonly property var texts: AppLocalizations.of(bar)
    readonly property bool sounding: alarm !== null && alarm.sounding

    function message() {
        if (!alarm)
            return ""
        const unheard = alarm.unheardSubjectIds
        if (unheard.length === 0)
            return texts.liveness_restored
        const names = unheard.map(id => bar.nameOf(id))
        return AppLocalizations.formatStringWithOneArgument(texts.liveness_alarm_message, names.join(", "))
    }

    visible: sounding
    z: 3
    color: "#A3122A"
    height: content.implicitHeight + 2 * Style.spacingMedium

    onSoundingChanged: {
        if (sounding)
            stopButton.forceActiveFocus()
    }

    // Nothing under the bar takes a click meant for it.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
    }

    Row {
        id: content
        anchors.centerIn: parent
        width: parent.width - 2 * Style.spacingLarge
        spacing: Style.spacingMedium

        AssetImage {
            anchors.verticalCenter: parent.verticalCenter
            asset: "assets/images/ic_alarm_bell.svg"
            size: Style.scaled(40)
        }
        Label {
            objectName: "livenessAlarmMessage"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - stopButton.width - Style.scaled(40) - 2 * parent.spacing
            text: bar.message()
            wrapMode: Text.WordWrap
            font: Style.headline
            color: Style.white
        }
        PrimaryButton {
            id: stopButton
            objectName: "stopAlarmButton"
            anchors.verticalCenter: parent.verticalCenter
            onColour: true
            text: bar.texts.liveness_alarm_stop
            onClicked: bar.alarm.acknowledge()
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            Keys.onSpacePressed: clicked()
        }
    }
}
