import QtQuick
import Wimsy

// The round close icon of dialogs and their top bars.
IconButton {
    objectName: "closeButton"
    asset: "assets/images/close_button.svg"
    iconSize: 28
}
