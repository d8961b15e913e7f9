import QtQuick
import Wimsy

// A child's picture of size `size`: the uploaded picture in a circle (fetched by the station with
// the account's authorization) or the stock picture of the avatar type, with an animation over it
// when one is given.
Item {
    id: image

    property var subject: ({})
    property real size: 200
    property string animation

    readonly property bool custom: subject.avatarType === "CUSTOMIZABLE"
    readonly property string stockAsset: {
        switch (subject.avatarType) {
        case "DEFAULT_2": return "assets/images/avatar2.svg"
        case "DEFAULT_3": return "assets/images/avatar3.svg"
        case "DEFAULT_4": return "assets/images/avatar4.svg"
        default: return "assets/images/avatar1.svg"
        }
    }

    width: size
    height: size

    AssetImage {
        anchors.centerIn: parent
        visible: !image.custom
        asset: image.custom ? "" : image.stockAsset
        size: image.size
    }

    Rectangle {
        anchors.fill: parent
        visible: image.custom
        radius: width / 2
        clip: true
        color: Style.mist
        Image {
            objectName: "customAvatar"
            anchors.fill: parent
            source: image.custom && image.subject.uuid ? "image://avatar/" + image.subject.uuid : ""
            sourceSize.width: width
            sourceSize.height: height
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            cache: false
        }
    }

    LottieView {
        anchors.fill: parent
        visible: image.animation !== ""
        asset: image.animation
        playing: visible
    }
}
