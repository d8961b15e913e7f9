import QtQuick
import Wimsy

// The frame of the unit's setting dialogs: a title (and a subtitle under it), the rows, a
// "Close" button and the corner close icon (both close only this dialog), and a message bar of
// its own for what goes wrong while it is open. At most 456 points wide.
DialogFrame {
    id: dialog

    required property string subjectId
    property var viewModel: null
    readonly property var subject: viewModel ? viewModel.subject : null
    property string subtitle
    default property alias rows: rowColumn.data

    function showMessage(text) {
        dialog.messageBar.show(text)
    }
    function showControlNotSent() {
        showMessage(AppLocalizations.of(dialog).control_not_sent)
    }

    maxWidth: Style.contentMaxWidth

    // Given as a list: the dialog's own children are its rows.
    content: [
        Text {
            objectName: "settingDialogSubtitle"
            width: parent ? parent.width : 0
            visible: dialog.subtitle !== ""
            text: dialog.subtitle
            font: Style.body
            color: Style.inkSecondary
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        },
        Column {
            id: rowColumn
            width: parent ? parent.width : 0
            spacing: Style.spacingSmall
        },
        PrimaryButton {
            objectName: "settingDialogClose"
            anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
            text: AppLocalizations.of(dialog).keyboard_toolbar_close
            onClicked: dialog.close()
        }
    ]

    // Just under the frame, over the dimmed window: inside, it would cover the rows or the button.
    readonly property Item messageBar: MessageBar {
        objectName: "settingDialogMessageBar"
        parent: dialog.contentItem ? dialog.contentItem.parent : null
        z: 10
        anchors.bottom: undefined
        anchors.top: parent ? parent.bottom : undefined
        anchors.topMargin: Style.spacingSmall
    }
}
