import QtQuick
import QtQuick.Controls
import Wimsy

// The other ways to sign in under a form: a line interrupted by `title` ("Or sign in with"), and
// the Google button under it.
Column {
    id: options

    property string title

    signal googleClicked()

    width: parent ? parent.width : Style.contentMaxWidth
    spacing: Style.spacingMedium

    Item {
        width: parent.width
        height: caption.implicitHeight

        Rectangle {
            anchors.left: parent.left
            anchors.right: caption.left
            anchors.rightMargin: Style.spacingMedium
            anchors.verticalCenter: parent.verticalCenter
            height: 1
            color: Style.divider
        }
        Text {
            id: caption
            anchors.centerIn: parent
            text: options.title
            font: Style.label
            color: Style.inkSecondary
        }
        Rectangle {
            anchors.left: caption.right
            anchors.leftMargin: Style.spacingMedium
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            height: 1
            color: Style.divider
        }
    }

    IconButton {
        objectName: "googleButton"
        anchors.horizontalCenter: parent.horizontalCenter
        asset: "assets/images/ic_google.svg"
        iconSize: 40
        Accessible.name: "Google"
        onClicked: options.googleClicked()
    }
}
