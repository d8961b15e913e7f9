import QtQuick
import QtQuick.Controls
import Wimsy

// The five-box code input: one digit per box, the first box focused, the focus moving on with each
// digit and Backspace in an empty box clearing the one before. A pasted text whose digits form a
// whole code fills every box. codeChanged hands over each complete code (FiveDigitsInput has the
// rules; this is its look).
Row {
    id: field

    signal codeChanged(string code)

    readonly property alias digits: input.digits

    // A code reads left to right in every language, like the one the other device shows.
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true
    spacing: Style.spacingSmall

    function focusBox(index) {
        if (index < 0) {
            for (let i = 0; i < boxes.count; ++i) {
                const focused = boxes.itemAt(i)
                if (focused && focused.activeFocus)
                    focused.focus = false
            }
            return
        }
        const box = boxes.itemAt(index)
        if (box)
            box.forceActiveFocus()
    }

    FiveDigitsInput {
        id: input
        onCodeChanged: code => field.codeChanged(code)
        // The boxes show the rules' digits, also after a text the rules refused.
        onDigitsChanged: {
            for (let i = 0; i < boxes.count; ++i) {
                const box = boxes.itemAt(i)
                if (box && box.text !== digits[i])
                    box.text = digits[i]
            }
        }
    }

    Repeater {
        id: boxes
        model: input.length

        delegate: TextField {
            id: box

            required property int index

            objectName: "codeBox" + index
            width: 56
            height: 56
            padding: 0
            horizontalAlignment: TextInput.AlignHCenter
            verticalAlignment: TextInput.AlignVCenter
            font.family: Style.fontFamily
            font.pixelSize: Style.fontCode
            font.bold: true
            color: activeFocus ? Style.primaryText : Style.ink
            placeholderText: "_"
            placeholderTextColor: activeFocus ? Style.primaryText : Style.inkSecondary
            inputMethodHints: Qt.ImhDigitsOnly
            selectByMouse: false

            background: Rectangle {
                radius: Style.radiusSmall
                color: Style.surface
                border.width: box.activeFocus ? 2 : 0
                border.color: Style.primaryText
            }

            // Typing replaces the box's digit rather than adding to it.
            onActiveFocusChanged: if (activeFocus) selectAll()
            onTextEdited: field.focusBox(input.enter(index, text))

            Keys.onPressed: event => {
                if (event.key === Qt.Key_Backspace) {
                    field.focusBox(input.backspace(index))
                    event.accepted = true
                }
            }

            Component.onCompleted: if (index === 0) forceActiveFocus()
        }
    }
}
