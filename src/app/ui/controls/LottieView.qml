import QtQuick
import Qt.labs.lottieqt
import Wimsy

// One of our animations ("assets/anim/....json"), scaled to fit and centred in this item. The
// animation itself always draws at the size it was made at, so it is scaled here as a whole.
Item {
    id: view

    property string asset
    property bool playing: true
    property int loops: LottieAnimation.Infinite
    readonly property int status: animation.status
    readonly property alias animation: animation

    implicitWidth: 200
    implicitHeight: 200

    LottieAnimation {
        id: animation
        anchors.centerIn: parent
        source: view.asset !== "" ? Style.asset(view.asset) : ""
        loops: view.loops
        autoPlay: view.playing
        quality: LottieAnimation.HighQuality
        scale: width > 0 && height > 0 ? Math.min(view.width / width, view.height / height) : 1
        visible: status === LottieAnimation.Ready
    }

    onPlayingChanged: {
        if (animation.status !== LottieAnimation.Ready)
            return
        if (playing)
            animation.play()
        else
            animation.pause()
    }
}
