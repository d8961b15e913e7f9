import QtQuick
import QtQuick.Controls
import Wimsy

// The diagnostic log as selectable text, so it can be copied. Its failures are not shown: the
// text then simply stays empty.
Page {
    id: screen

    readonly property AppLogsViewmodel viewModel: AppLogsViewmodel {}

    header: ToolBar {
        Label {
            objectName: "appLogsTitle"
            anchors.centerIn: parent
            // Not localised: this screen is for support.
            text: "Show app logs"
            font.bold: true
            font.pixelSize: 18
            color: "#424450"
        }
    }

    ScaffoldWithLoader {
        anchors.fill: parent
        loading: screen.viewModel.loading

        ScrollView {
            anchors.fill: parent
            clip: true

            TextArea {
                objectName: "appLogsText"
                text: screen.viewModel.logs
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                font.family: "monospace"
                background: null
            }
        }
    }

    Component.onCompleted: viewModel.load()
    Component.onDestruction: viewModel.dispose()
}
