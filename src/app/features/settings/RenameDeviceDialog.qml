import QtQuick
import QtQuick.Controls
import Wimsy

// A new name for a device of the account. Save hands the trimmed name on (`renamed`); it stays
// disabled while the name is blank. The close button and Escape close it without a name.
DialogFrame {
    id: dialog

    property string deviceName
    readonly property var texts: AppLocalizations.of(dialog.contentItem)
    readonly property string trimmedName: nameField.text.trim()

    signal renamed(string name)

    objectName: "renameDeviceDialog"
    title: texts.rename_device_title
    closePolicy: Popup.CloseOnEscape

    Label {
        width: parent.width
        text: dialog.texts.rename_device_subtitle
        font: Style.body
        color: Style.ink
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }

    RichTextField {
        id: nameField
        objectName: "renameDeviceField"
        width: parent.width
        placeholderText: dialog.texts.placeholder_child_name
        text: dialog.deviceName
        maximumLength: 100
        input.horizontalAlignment: TextInput.AlignHCenter
        onAccepted: saveButton.clicked()
    }

    PrimaryButton {
        id: saveButton
        objectName: "renameDeviceSave"
        width: parent.width
        text: dialog.texts.button_save
        enabled: dialog.trimmedName !== ""
        onClicked: {
            if (!enabled)
                return
            dialog.renamed(dialog.trimmedName)
            dialog.close()
        }
    }

    onOpened: {
        nameField.input.forceActiveFocus()
        nameField.input.selectAll()
    }
}
