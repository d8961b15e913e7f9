import QtQuick
import Wimsy

// The settings dialog of one subject's camera unit: a router of its own ("/" the tiles,
// "/monitoringsettings/noiseSensitivity"), the session registered as BaseSubject under the subject
// id while the dialog lives, and refused controls told in its own message bar.
RouterDialog {
    id: dialog

    required property string subjectId
    readonly property MonitoringSettingsRouterConfiguration configuration: MonitoringSettingsRouterConfiguration {
        value: dialog.subjectId
    }
    readonly property MonitoringSettingsSession session: MonitoringSettingsSession {
        registersSubject: true
        subjectId: dialog.subjectId
        onControlNotSentBurst: MonitoringSettingsDialogs.showControlNotSent(dialog.subjectId)
    }

    function showControlNotSent() {
        showMessage(AppLocalizations.of(dialog).control_not_sent)
    }

    objectName: "monitoringSettingsDialog"
    router: configuration.router
    surface: Style.mist
    // Its screens carry their own bars: the first one the close icon, the next ones the back arrow.
    showCloseButton: false
    topPadding: padding

    onClosed: session.release()
    Component.onCompleted: router.go("/")
}
