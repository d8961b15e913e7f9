/*
 * An end-to-end test of the monitoring settings dialogs in a real station window, against a
 * development backend that is started once for all tests. Each test starts a station, builds a
 * watched subject "s1" from fake repositories whose messenger publishes through a shared fake MQTT
 * provider, and feeds it status messages as its camera unit would. It then opens the dialogs
 * through a small QML object that calls the same singleton functions the monitoring screen calls.
 * The tests click and drag in the window, then check the control messages the provider recorded,
 * the subject's state and the service registry. The cleanup run after each test tears everything
 * down in a fixed order.
 */
#include "DevBackendProcess.h"
#include "FakeMqttProvider.h"
#include "FakeRepositories.h"
#include "StationWindow.h"
#include "TestCertificateAuthority.h"

#include "core/ServiceRegistry.h"
#include "features/monitoring/SubjectViewmodel.h"
#include "features/monitoring/settings/MonitoringSettingsViewmodel.h"

#include <QQmlComponent>
#include <QtTest>

namespace {

// The entry points as the monitoring screen calls them, from QML.
constexpr const char* kOpener = R"(import QtQuick
import Wimsy
QtObject {
    function settings(host, subjectId) { return MonitoringSettingsDialogs.showMonitorSettingsDialog(host, subjectId) }
    function notifications(host, subjectId) { return MonitoringSettingsDialogs.showNotificationsDialog(host, subjectId) }
})";

} // namespace

// The settings of a watched child's camera unit in the real window: the tiles, a setting dialog
// that sends its control (and says so in its own message bar when the unit cannot be reached),
// the noise sensitivity screen with its chart and slider, the notifications dialog, and the
// registrations that last exactly as long as the dialog.
class MonitoringSettingsWindowTest : public QObject {
    Q_OBJECT
private:
    DevBackendProcess m_backend { DevBackendProcess::Options {} };
    CallLog m_calls;
    // The same provider is captured by the messenger factory, so tests can flip its connection
    // state to make the unit unreachable and can read every published control from its published
    // list.
    std::shared_ptr<FakeMqttProvider> m_provider;
    std::unique_ptr<StationWindow> m_station;
    // Stays null until start builds the subject, so stop can run after a test that failed early.
    SubjectViewmodel* m_watched = nullptr;
    std::unique_ptr<QObject> m_opener;

    // The station in `language`, a child "s1" watched, its unit reporting.
    void start(const QString& language)
    {
        m_station = std::make_unique<StationWindow>(m_backend.baseUrl().toString(), language);
        // The subject is built only once the station has reached onboarding, waiting up to 30 s
        // for the first start.
        QTRY_VERIFY_WITH_TIMEOUT(m_station->router().location() == QLatin1String("/onboarding"), 30000);
        // Cleared so calls recorded by an earlier test do not carry over into this one.
        m_calls = {};
        m_provider = std::make_shared<FakeMqttProvider>();
        // Connected from the start; the not-sent case switches it off only for a moment.
        m_provider->setState(BrokerConnectionState::connected);
        auto mqttSettings = std::make_shared<FakeMqttSettingsRepository>(m_calls);
        MqttSettings settings;
        settings.deviceId = QStringLiteral("station");
        settings.groupId = QStringLiteral("group-1");
        mqttSettings->settings = settings;
        // The group and device ids above set the topic prefix that status() delivers on.
        m_watched = new SubjectViewmodel(QStringLiteral("s1"),
            { std::make_shared<FakeUserRepository>(m_calls), mqttSettings,
                std::make_shared<FakeDeviceDiscoverer>(m_calls), std::make_shared<FakeDeviceRepository>(m_calls),
                std::make_shared<FakeSubjectNotificationsRepository>(m_calls),
                ServiceRegistry::instance().getShared<PreferenceStore>(),
                [provider = m_provider](const MqttSettings& each) { return Messenger::make(each, provider); }, nullptr });
        // Registration is checked again by the settings test, and it must have ended once the
        // dialog closes.
        QVERIFY(m_watched->registerInRegistry());
        MasterSubject& session = *m_watched->masterSubject();
        // Capabilities and save mode are applied only after the session has its settings.
        QTRY_VERIFY(session.settings().has_value());
        Capabilities capabilities;
        capabilities.isMotionDetectionSupported = true;
        capabilities.isAudioAnalysisSupported = true;
        session.updateCapabilities(capabilities);
        session.updateSupportsSaveMode(true);
        // Sent from "unit-1" the way the unit reports, before any dialog opens.
        status("torch", R"({"value":40})");
        status("motionDetectionSettings", R"({"enable":true,"motionDetectionIntensity":"high"})");
        // Half a minute of a child who is mostly quiet and cried for a while.
        const QList<int> levels { -80, -82, -75, -70, -78, -85, -60, -50, -40, -30, -25, -22, -28, -35, -45, -55, -65,
            -70, -75, -80, -84, -86, -79, -72, -66, -74, -81, -88, -83, -77 };
        // Thirty levels, enough for the noise chart check, which waits for more than ten child
        // items.
        for (const int level : levels)
            status("audioLevel", qPrintable(QStringLiteral(R"({"audioLevel":%1})").arg(level)));
        // Compiled in the window's own engine, so the Wimsy singletons it calls are the ones the
        // window uses.
        QQmlComponent component(m_station->window.engine());
        component.setData(kOpener, QUrl());
        m_opener.reset(component.create());
        QVERIFY2(m_opener, qPrintable(component.errorString()));
    }
    void stop()
    {
        // Torn down in reverse: opener, then subject, then window, then provider.
        m_opener.reset();
        if (m_watched)
            m_watched->dispose();
        m_watched = nullptr;
        m_station.reset();
        m_provider.reset();
    }
    void status(const char* subtype, const char* data)
    {
        // Builds the topic wimsy3/group-1/s1/status/<subtype>, for example .../status/torch,
        // matching the group id in the subject's MQTT settings.
        m_provider->deliver(QStringLiteral("wimsy3/group-1/s1/status/") + QLatin1String(subtype),
            QStringLiteral("unit-1"), QStringLiteral("status"), QLatin1String(subtype), QLatin1String(data));
    }
    QObject* open(const char* which)
    {
        QVariant dialog;
        // The QML functions take untyped parameters, so the host item and subject id go in as
        // QVariants, and the dialog comes back as one.
        QMetaObject::invokeMethod(m_opener.get(), which, Q_RETURN_ARG(QVariant, dialog),
            Q_ARG(QVariant, QVariant::fromValue<QObject*>(m_station->window.contentItem())),
            Q_ARG(QVariant, QStringLiteral("s1")));
        return dialog.value<QObject*>();
    }
    QString lastControl() const
    {
        // An empty string when nothing was published, so contains checks simply fail.
        return m_provider->published.isEmpty() ? QString() : QString::fromUtf8(m_provider->published.last().bytes);
    }
    // Waits until the item is shown and its popup has finished opening.
    QQuickItem* shown(const char* objectName)
    {
        QQuickItem* item = nullptr;
        // Wrapped in a lambda because QTRY_VERIFY returns from the enclosing function on failure,
        // and that function must return void.
        [&] { QTRY_VERIFY((item = m_station->find(objectName)) && item->isVisible()); }();
        // A fixed pause for the popup's opening, so clicks and screenshots land on its final
        // layout.
        QTest::qWait(700);
        return item;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // No reachable session bus, so no secret service is waited for.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
        qputenv("QT_QUICK_BACKEND", "software");
        QString error;
        QVERIFY2(m_backend.start(&error), qPrintable(error));
        // These variables must be in place before any station is created in start.
        qputenv("WIMSY_CA_FILE", m_backend.certificates()->caCertificateFile().toUtf8());
        qputenv("WIMSY_API_KEY", m_backend.apiKey().toUtf8());
    }
    // Runs after each test, even a failed one, so no window or registration leaks into the next
    // test.
    void cleanup() { stop(); }

    void settingsDialogSendsAndTellsWhatFailed()
    {
        start(QStringLiteral("en"));
        QObject* dialog = open("settings");
        QVERIFY(dialog);
        shown("tile:audioAnalysis");
        auto& registry = ServiceRegistry::instance();
        // While the dialog is open, the registry holds the very master subject of the watched
        // child.
        QCOMPARE(registry.getIfRegistered<BaseSubject>(QStringLiteral("s1")).get(), m_watched->masterSubject());
        QVERIFY(MonitoringSettingsViewmodel::registered(QStringLiteral("s1")));
        for (const char* tile : { "tile:noiseSensitivity", "tile:motionDetection", "tile:videoQuality",
                 "tile:lightIntensity", "tile:saving" })
            QVERIFY2(m_station->shows(tile), tile);
        QCOMPARE(m_station->find("tile:videoQuality")->property("subtitle").toString(), QStringLiteral("HD Quality"));
        m_station->screenshot(QStringLiteral("monitoring-settings.png"));

        // Basic quality goes to the unit as its low-resolution mode.
        m_station->click("tile:videoQuality");
        m_station->click(shown("videoQualityBasic"));
        // Basic quality is sent as isLowResolutionEnabled true on the saveMode control topic.
        QTRY_VERIFY(lastControl().contains(QLatin1String("\"isLowResolutionEnabled\":true")));
        QCOMPARE(m_provider->published.last().topic, QStringLiteral("wimsy3/group-1/s1/control/saveMode"));
        QCOMPARE(m_watched->masterSubject()->videoQuality(), VideoQuality::basic);

        // The unit out of reach: the dialog says so in its own bar and keeps the old choice.
        m_provider->setState(BrokerConnectionState::disconnected);
        // With the provider disconnected, choosing HD must not change the subject.
        m_station->click("videoQualityHd");
        QQuickItem* bar = m_station->find("settingDialogMessageBar");
        QTRY_VERIFY(bar && bar->isVisible());
        QCOMPARE(m_station->find("settingDialogMessageBar")
                     ->findChild<QQuickItem*>(QStringLiteral("messageBarText"))
                     ->property("text")
                     .toString(),
            QStringLiteral("The camera unit could not be reached; the change was not sent."));
        QCOMPARE(m_watched->masterSubject()->videoQuality(), VideoQuality::basic);
        // The basic choice keeps its checked icon.
        QVERIFY(m_station->find("videoQualityBasic")
                    ->property("asset")
                    .toString()
                    .contains(QLatin1String("ic_white_checkbox")));
        m_station->screenshot(QStringLiteral("monitoring-settings-not-sent.png"));
        m_provider->setState(BrokerConnectionState::connected);
        m_station->click("settingDialogClose");
        // The dialog may be either destroyed or only hidden.
        QTRY_VERIFY(!m_station->find("videoQualityDialog") || !m_station->find("videoQualityDialog")->isVisible());

        // The motion and light dialogs as the parent sees them.
        m_station->click("tile:motionDetection");
        shown("motionIntensityChoice");
        m_station->screenshot(QStringLiteral("monitoring-motion.png"));
        m_station->key(Qt::Key_Escape);
        QTRY_VERIFY(!m_station->find("motionDetectionDialog"));
        m_station->click("tile:lightIntensity");
        shown("lightSlider");
        m_station->click("previewSwitch");
        QTRY_VERIFY(m_station->shows("lightPreview"));
        QTest::qWait(400);
        m_station->screenshot(QStringLiteral("monitoring-light.png"));
        m_station->key(Qt::Key_Escape);
        QTRY_VERIFY(!m_station->find("lightIntensityDialog"));

        // Noise sensitivity: the chart of the levels and the slider, which sends when let go.
        m_station->click("tile:noiseSensitivity");
        QQuickItem* area = shown("volumeSliderArea");
        QTRY_VERIFY(m_station->find("noiseChart")->childItems().size() > 10);
        m_station->screenshot(QStringLiteral("monitoring-noise.png"));
        const qsizetype before = m_provider->published.size();
        // 34 px are left at each side of the slider area. For example, a width of 468 gives a 400
        // px track: the press lands at 34 + 240 = 274 and the release at 34 + 180 = 214.
        const double track = area->width() - 68;
        // Whole pixels at or just past the point: 45 % of the track, not 44.9.
        auto at = [area](double x) {
            const QPointF point = area->mapToScene(QPointF(x, area->height() - 24));
            return QPoint(qCeil(point.x()), qRound(point.y()));
        };
        const QPoint start = at(34 + 0.6 * track);
        const QPoint end = at(34 + 0.45 * track);
        QTest::mousePress(&m_station->window, Qt::LeftButton, {}, start);
        QTest::mouseMove(&m_station->window, (start + end) / 2);
        QTest::mouseMove(&m_station->window, end);
        // Nothing is sent while dragging, but the level label already follows the thumb.
        QCOMPARE(m_provider->published.size(), before);
        QCOMPARE(m_station->find("volumeSliderLevel")->property("text").toString(), QStringLiteral("medium"));
        QTest::mouseRelease(&m_station->window, Qt::LeftButton, {}, end);
        // Only the release sends the threshold, 45 for the 45 % point.
        QTRY_COMPARE(m_watched->masterSubject()->audioThreshold(), 45);
        QVERIFY(lastControl().contains(QLatin1String("\"audioThreshold\":45")));

        // A tap outside closes the dialog and ends both registrations.
        QTest::mouseClick(&m_station->window, Qt::LeftButton, {}, QPoint(10, 10));
        QTRY_VERIFY(!registry.isRegistered<BaseSubject>(QStringLiteral("s1")));
        QTRY_VERIFY(!MonitoringSettingsViewmodel::registered(QStringLiteral("s1")));
    }

    void notificationsDialogSwitchesAlerts()
    {
        start(QStringLiteral("en"));
        QObject* dialog = open("notifications");
        QVERIFY(dialog);
        QQuickItem* awake = shown("alert:childAwake");
        // The child-awake alert starts checked, so one click turns it off and is sent as false.
        QVERIFY(awake->property("checked").toBool());
        m_station->click(awake);
        QTRY_VERIFY(lastControl().contains(QLatin1String("\"childAwake\":false")));
        QVERIFY(!m_watched->masterSubject()->currentNotificationsSettings().childAwake);
        m_station->click("alert:videoRecorded");
        // The recorded-video alert is checked on the subject rather than in a published message.
        QTRY_VERIFY(!m_watched->masterSubject()->notificationVideoRecorded());
        m_station->screenshot(QStringLiteral("monitoring-notifications.png"));
        m_station->click("notificationsClose");
        QTRY_VERIFY(!m_station->find("notificationsDialog"));
    }

    void settingsInArabic()
    {
        // Arabic lays the dialogs out right to left for these screenshots.
        start(QStringLiteral("ar"));
        QVERIFY(open("settings"));
        shown("tile:audioAnalysis");
        m_station->screenshot(QStringLiteral("monitoring-settings-rtl.png"));
        m_station->click("tile:lightIntensity");
        shown("lightSlider");
        m_station->screenshot(QStringLiteral("monitoring-light-rtl.png"));
        // Closes the light dialog so the noise tile can be clicked.
        m_station->key(Qt::Key_Escape);
        m_station->click("tile:noiseSensitivity");
        shown("volumeSliderArea");
        m_station->screenshot(QStringLiteral("monitoring-noise-rtl.png"));
    }
};

QTEST_MAIN(MonitoringSettingsWindowTest)
#include "MonitoringSettingsWindowTest.moc"
