import QtQuick
import QtQuick.Controls
import Wimsy

// The page of a route whose screen is not part of the station yet: the logo on the surface.
Page {
    property var extra
    background: Rectangle { color: Style.surface }

    AssetImage {
        anchors.centerIn: parent
        asset: "assets/images/logo.svg"
        size: Style.scaled(160)
        opacity: 0.5
    }
}
