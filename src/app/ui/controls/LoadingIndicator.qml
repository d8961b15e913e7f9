import QtQuick
import Wimsy

// The station's progress indicator: three turquoise dots taking turns, shown while `running`.
LottieView {
    id: indicator

    property bool running: true

    objectName: "loadingIndicator"
    implicitWidth: 96
    implicitHeight: 96
    asset: "assets/anim/anim_loading.json"
    visible: running
    playing: running
}
