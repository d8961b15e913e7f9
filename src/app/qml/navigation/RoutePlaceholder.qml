import QtQuick
import QtQuick.Controls

// The page of a route whose screen is not part of the station yet.
Page {
    property var extra
    background: Rectangle { color: "#FFFFFF" }
}
