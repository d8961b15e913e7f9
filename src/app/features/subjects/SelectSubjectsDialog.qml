import QtQuick
import QtQuick.Controls
import Wimsy

// The children to start watching, over the window: the subjects page in selection mode. Escape
// and the close button close it without an answer; a tap outside does not, so a stray click
// loses no choice.
DialogFrame {
    id: dialog

    property var initialSelectedIds: []

    // The newly picked children, when the user starts monitoring; the dialog then closes.
    signal subjectsChosen(var ids)

    objectName: "selectSubjectsDialog"
    maxWidth: Style.dialogMaxWidth
    implicitHeight: 500
    surface: Style.mist
    padding: Style.radiusMedium
    showCloseButton: false
    closePolicy: Popup.CloseOnEscape

    SubjectsScreen {
        objectName: "selectSubjectsScreen"
        width: dialog.innerWidth
        height: dialog.availableHeight
        selectionMode: true
        closable: true
        initialSelectedIds: dialog.initialSelectedIds
        onCloseRequested: dialog.close()
        onSubjectsChosen: (ids) => {
            dialog.subjectsChosen(ids)
            dialog.close()
        }
    }
}
