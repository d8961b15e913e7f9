import QtQuick
import QtQuick.Controls
import Wimsy

// Shown while the parent talks to the child: the station's own camera while it is sent, otherwise
// a hint to turn it on; the corner button switches it.
Rectangle {
    id: box

    required property SubjectViewmodel model
    property real size: 200

    width: size
    height: size
    radius: Style.radiusMedium
    color: Style.ink
    clip: true

    RendererVideoOutput {
        id: output
        objectName: "localVideo"
        anchors.fill: parent
        anchors.margins: 2
        visible: box.model !== null && box.model.talkWithVideoOn
        renderer: box.model ? box.model.masterSubject.localRenderer : null
    }

    Label {
        anchors.centerIn: parent
        width: parent.width - 2 * Style.spacingSmall
        visible: !output.visible
        text: AppLocalizations.of(box).enable_video
        color: Style.white
        font: box.size < 150 ? Style.label : Style.body
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }

    IconButton {
        objectName: "talkWithVideoButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Style.spacingSmall
        iconSize: box.size < 150 ? 28 : 36
        asset: box.model && box.model.talkWithVideoOn ? "assets/images/ic_records_selected.svg"
                                                       : "assets/images/ic_records_unselected.svg"
        onClicked: box.model.switchTalkWithVideoOn(!box.model.talkWithVideoOn)
    }
}
