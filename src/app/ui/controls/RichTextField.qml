import QtQuick
import QtQuick.Controls
import Wimsy

// The sign-in and account forms' input: a filled, fully rounded, borderless field with a leading
// icon and a hint, the validation message under it, and for passwords a trailing eye that asks to
// show or hide the text. The field only lays out: the owner keeps `obscured` and answers
// `obscuredToggled` (with the flag the user asked for).
Column {
    id: field

    property alias text: input.text
    property alias placeholderText: input.placeholderText
    property alias inputMethodHints: input.inputMethodHints
    property alias maximumLength: input.maximumLength
    property alias input: input
    property string iconAsset
    property string errorText
    property bool password: false
    property bool obscured: password
    property color fill: Style.mist

    readonly property bool _mirrored: LayoutMirroring.enabled
    readonly property real _leading: iconAsset !== "" ? 52 : 20
    readonly property real _trailing: password ? 52 : 20

    signal edited(string text)
    signal accepted()
    signal obscuredToggled(bool obscured)

    spacing: Style.spacingTiny
    width: Style.contentMaxWidth

    TextField {
        id: input
        objectName: "richTextFieldInput"
        width: parent.width
        height: Style.controlHeight
        leftPadding: field._mirrored ? field._trailing : field._leading
        rightPadding: field._mirrored ? field._leading : field._trailing
        topPadding: 0
        bottomPadding: 0
        verticalAlignment: TextInput.AlignVCenter
        font: Style.body
        color: Style.ink
        placeholderTextColor: Style.inkSecondary
        selectionColor: Style.turquoise
        selectedTextColor: Style.white
        echoMode: field.password && field.obscured ? TextInput.Password : TextInput.Normal
        passwordCharacter: "\u2022"
        selectByMouse: true
        onTextEdited: field.edited(text)
        onAccepted: field.accepted()

        background: Rectangle {
            radius: height / 2
            color: field.fill
            border.width: input.activeFocus ? 2 : (field.errorText !== "" ? 1 : 0)
            border.color: field.errorText !== "" ? Style.error : Style.turquoise
        }

        AssetImage {
            objectName: "richTextFieldIcon"
            visible: field.iconAsset !== ""
            asset: field.iconAsset
            anchors.left: parent.left
            anchors.leftMargin: 18
            anchors.verticalCenter: parent.verticalCenter
        }

        IconButton {
            objectName: "richTextFieldEye"
            visible: field.password
            asset: field.obscured ? "assets/images/ic_visibility.svg" : "assets/images/ic_visibility_off.svg"
            iconSize: Style.iconSize
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            onClicked: field.obscuredToggled(!field.obscured)
        }
    }

    Text {
        objectName: "richTextFieldError"
        width: parent.width
        visible: field.errorText !== ""
        leftPadding: 20
        rightPadding: 20
        text: field.errorText
        font: Style.caption
        color: Style.errorText
        wrapMode: Text.Wrap
    }
}
