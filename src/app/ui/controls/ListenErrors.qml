import QtQuick
import Wimsy

// Put into a screen: shows its view model's failures through the error dialog, the latest one
// first when the screen attaches, and none once the screen is gone or hidden.
QtObject {
    id: listener

    required property var viewModel
    required property Item screen

    property Connections _connections: Connections {
        target: listener.viewModel
        function onError(error) {
            if (listener.screen && listener.screen.visible)
                Dialogs.handleError(listener.screen, error)
        }
    }

    Component.onCompleted: {
        const latest = viewModel.lastError()
        if (latest.text !== "" && screen.visible)
            Dialogs.handleError(screen, latest)
    }
}
