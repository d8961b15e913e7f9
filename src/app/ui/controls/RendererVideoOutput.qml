import QtQuick
import QtMultimedia
import Wimsy

// A picture of the peer connection (a VideoRenderer: the child's camera, or the station's own):
// its sink is attached to the renderer while this view is shown, so several views may show the same
// picture and a hidden or closed one costs nothing.
VideoOutput {
    id: output

    property QtObject renderer
    property QtObject _attachedTo: null

    function _sync() {
        const wanted = output.visible ? output.renderer : null
        if (_attachedTo === wanted)
            return
        if (_attachedTo)
            _attachedTo.detachSink(output.videoSink)
        _attachedTo = wanted
        if (wanted)
            wanted.attachSink(output.videoSink)
    }

    fillMode: VideoOutput.PreserveAspectFit
    onRendererChanged: _sync()
    onVisibleChanged: _sync()
    Component.onCompleted: _sync()
    Component.onDestruction: {
        if (_attachedTo)
            _attachedTo.detachSink(output.videoSink)
        _attachedTo = null
    }
}
