/*
 * Drives MonitoringSettingsViewmodel and MonitoringSettingsSession against a live SubjectViewmodel
 * whose Messenger runs on a FakeMqttProvider. What goes to the unit is read back from the
 * provider's published list, and unit status is injected through its deliver call. Each test
 * starts from init: the registry is reset, localization registered, fresh fakes and a preference
 * store set up in a new temporary directory, then "s1" is watched and its settings opened. Cleanup
 * closes the settings only while m_model is set, then disposes the watched subject and resets the
 * registry. Tests that close the dialog themselves therefore clear m_model, and tests that dispose
 * m_watched must replace it.
 */
#include "FakeMqttProvider.h"
#include "FakeRepositories.h"
#include "LogCapture.h"
#include "TestMedia.h"

#include "backend/storage/FileSecretStore.h"
#include "backend/storage/PreferenceStore.h"
#include "core/ServiceRegistry.h"
#include "features/monitoring/SubjectViewmodel.h"
#include "features/monitoring/settings/MonitoringSettingsSession.h"
#include "features/monitoring/settings/MonitoringSettingsViewmodel.h"
#include "l10n/LocalizationScope.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A publication without its time: "subtype {data}".
QString control(const FakeMqttProvider::Publication& publication)
{
    // The result is the last topic segment, a space and the first `{…}` following "data": in the
    // payload. The match stops at the first closing brace, which covers the flat objects the
    // expectations use; with no match only the subtype and a space remain.
    const QString text = QString::fromUtf8(publication.bytes);
    static const QRegularExpression data(QStringLiteral("\"data\":(\\{[^}]*\\})"));
    return publication.topic.section(QLatin1Char('/'), -1) + QLatin1Char(' ') + data.match(text).captured(1);
}

} // namespace

// The settings dialogs' view models on a real session (MasterSubject of a real SubjectViewmodel)
// over a broker connection without a broker: what each setting sends, what a refused one shows,
// and the registrations that let the dialogs find their subject.
class MonitoringSettingsViewmodelTest : public QObject {
    Q_OBJECT
private:
    // A fresh temporary directory per test holds the preference and secret files, so stored
    // switches never carry from one test into the next.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<LogCapture> m_logs;
    CallLog m_calls;
    std::shared_ptr<FakeMqttProvider> m_provider;
    std::shared_ptr<FakeUserRepository> m_users;
    std::shared_ptr<FakeDeviceRepository> m_devices;
    std::shared_ptr<FakeDeviceDiscoverer> m_discoverer;
    std::shared_ptr<FakeMqttSettingsRepository> m_mqttSettings;
    std::shared_ptr<PreferenceStore> m_preferences;
    // Not owned through a smart pointer: it is ended with dispose(), and cleanup needs it to point
    // at a live view model.
    SubjectViewmodel* m_watched = nullptr;
    std::unique_ptr<MonitoringSettingsSession> m_dialog;
    // Ended with dispose() in closeSettings; a null value tells cleanup the dialog is already
    // closed.
    MonitoringSettingsViewmodel* m_model = nullptr;

    SubjectViewmodel* watch(const char* subjectId)
    {
        // The subject gets every fake repository, the shared preference store and a factory that
        // builds its Messenger on the fake provider, so everything it publishes lands in
        // m_provider->published.
        auto* model = new SubjectViewmodel(QLatin1String(subjectId),
            { m_users, m_mqttSettings, m_discoverer, m_devices,
                std::make_shared<FakeSubjectNotificationsRepository>(m_calls), m_preferences,
                [provider = m_provider](
                    const MqttSettings& settings) { return Messenger::make(settings, provider); },
                nullptr });
        model->registerInRegistry();
        // QTRY_VERIFY leaves its function with a bare return on failure, so it runs inside a void
        // lambda. The wait lasts until the subject's MQTT settings have arrived; a failure is
        // still recorded, and watch goes on to return the model.
        [&] { QTRY_VERIFY(model->masterSubject()->settings().has_value()); }();
        return model;
    }
    // The settings dialog of a subject as it opens: the session registered, the screen's view
    // model loaded.
    void openSettings(const char* subjectId)
    {
        // Assigning a new session destroys any previous one, which takes its registration with it.
        m_dialog = std::make_unique<MonitoringSettingsSession>();
        m_dialog->setProperty("registersSubject", true);
        m_dialog->setSubjectId(QLatin1String(subjectId));
        m_model = new MonitoringSettingsViewmodel;
        m_model->setSubjectId(QLatin1String(subjectId));
        m_model->load();
    }
    void closeSettings()
    {
        // The view model is disposed before the session it works with is destroyed.
        m_model->dispose();
        m_dialog.reset();
    }
    MasterSubject& session() { return *m_watched->masterSubject(); }
    void status(const char* subtype, const char* data)
    {
        // The topic is hard-wired to group-1 and s1, matching the group id set in init and the
        // subject every test watches.
        m_provider->deliver(QStringLiteral("wimsy3/group-1/s1/status/") + QLatin1String(subtype),
            QStringLiteral("unit-1"), QStringLiteral("status"), QLatin1String(subtype), QLatin1String(data));
    }
    QStringList controls(qsizetype from = 0) const
    {
        QStringList sent;
        for (qsizetype i = from; i < m_provider->published.size(); ++i) {
            // Only publications from `from` onwards whose topic contains /control/ are kept, so
            // anything sent before the action is left out.
            if (m_provider->published[i].topic.contains(QLatin1String("/control/")))
                sent.append(control(m_provider->published[i]));
        }
        return sent;
    }

private Q_SLOTS:
    void initTestCase() { TestMedia::use(); }
    void init()
    {
        // Resetting first keeps registrations from an earlier test from being found by this one.
        ServiceRegistry::instance().reset();
        m_logs = std::make_unique<LogCapture>();
        ServiceRegistry::instance().registerSingletonSafe(
            std::make_shared<LocalizationScope>(QStringList { QStringLiteral("en") }));
        m_dir = std::make_unique<QTemporaryDir>();
        m_calls = {};
        m_provider = std::make_shared<FakeMqttProvider>();
        // The fake broker starts connected so controls are published; refusals are tested by
        // switching it to disconnected.
        m_provider->setState(BrokerConnectionState::connected);
        m_users = std::make_shared<FakeUserRepository>(m_calls);
        m_devices = std::make_shared<FakeDeviceRepository>(m_calls);
        m_discoverer = std::make_shared<FakeDeviceDiscoverer>(m_calls);
        m_mqttSettings = std::make_shared<FakeMqttSettingsRepository>(m_calls);
        MqttSettings settings;
        settings.deviceId = QStringLiteral("station");
        settings.groupId = QStringLiteral("group-1");
        m_mqttSettings->settings = settings;
        m_preferences = std::make_shared<PreferenceStore>(m_dir->filePath(QStringLiteral("settings.ini")),
            std::make_shared<FileSecretStore>(m_dir->filePath(QStringLiteral("secrets.json"))));
        m_watched = watch("s1");
        openSettings("s1");
    }
    void cleanup()
    {
        if (m_model)
            closeSettings();
        m_model = nullptr;
        m_watched->dispose();
        m_watched = nullptr;
        ServiceRegistry::instance().reset();
    }

    // Every setting of the dialogs sends its one control, with the values the unit needs.
    void eachSettingSendsItsControl_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("basic quality")
            << "videoBasic"
            << QStringList {
                   R"(saveMode {"isPowerSaveModeEnabled":false,"isLowDataModeEnabled":false,"isLowResolutionEnabled":true})"
               };
        QTest::newRow("high motion intensity")
            << "intensityHigh"
            << QStringList {
                   R"(motionDetectionSettings {"enable":false,"isSavingVideoEnabled":false,"isMotionSirenEnabled":false,"motionDetectionIntensity":"high"})"
               };
        // The intensity index runs 0 to 2, where 2 is "high"; index 3 must publish nothing.
        QTest::newRow("no intensity beyond high") << "intensity3" << QStringList {};
        QTest::newRow("child awake alert off")
            << "childAwakeOff"
            << QStringList {
                   R"(notificationsSettings {"batteryCharging":true,"batteryLowLevel":true,"childDisconnect":true,"childAwake":false})"
               };
        // Motion detected is not one of the four switches sent to the unit, so turning it off
        // publishes them as they were.
        QTest::newRow("motion detected alert off: the four wire switches unchanged")
            << "motionDetectedOff"
            << QStringList {
                   R"(notificationsSettings {"batteryCharging":true,"batteryLowLevel":true,"childDisconnect":true,"childAwake":true})"
               };
        QTest::newRow("light off sends the torch at 0") << "lightOff" << QStringList { R"(torch {"value":0})" };
        QTest::newRow("light on sends nothing") << "lightOn" << QStringList {};
        QTest::newRow("sensitivity released at 45 %")
            << "sensitivity45" << QStringList { R"(audioThreshold {"audioThreshold":45})" };
        QTest::newRow("sensitivity without a track") << "sensitivityNoTrack" << QStringList {};
        // The drag is the first change, so 100 goes at once, and the release of that same value
        // sends nothing more, leaving exactly one control.
        QTest::newRow("light dragged to the far right") << "torchFarRight" << QStringList { R"(torch {"value":100})" };
    }
    void eachSettingSendsItsControl()
    {
        QFETCH(QString, action);
        QFETCH(QStringList, sent);
        const qsizetype before = m_provider->published.size();
        if (action == QLatin1String("videoBasic"))
            m_model->updateVideoQuality(false);
        else if (action == QLatin1String("intensityHigh"))
            m_model->updateMotionDetectionIntensity(2);
        else if (action == QLatin1String("intensity3"))
            m_model->updateMotionDetectionIntensity(3);
        else if (action == QLatin1String("childAwakeOff"))
            m_dialog->updateNotificationSwitch(QStringLiteral("childAwake"), false);
        else if (action == QLatin1String("motionDetectedOff"))
            m_dialog->updateNotificationSwitch(QStringLiteral("motionDetected"), false);
        else if (action == QLatin1String("lightOff"))
            m_model->updateLightIntensityChecked(false);
        else if (action == QLatin1String("lightOn"))
            m_model->updateLightIntensityChecked(true);
        else if (action == QLatin1String("sensitivity45"))
            QVERIFY(m_model->releaseSensitivity(0.45, 400));
        else if (action == QLatin1String("sensitivityNoTrack"))
            QVERIFY(!m_model->releaseSensitivity(0.45, 0));
        else if (action == QLatin1String("torchFarRight")) {
            m_model->updateLightIntensityChecked(true);
            m_model->dragTorch(1.0);
            m_model->releaseTorch(1.0);
        } else
            QFAIL("unknown action");
        QCOMPARE(controls(before), sent);
    }

    // The "Motion detected" switch is the station's own: the next watch of the same child keeps it,
    // another child's does not share it.
    void motionDetectedIsStoredPerSubject()
    {
        m_dialog->updateNotificationSwitch(QStringLiteral("motionDetected"), false);
        QVERIFY(!session().currentNotificationsSettings().motionDetected);
        // The wait lets pending work run before the subject is taken down and watched again with
        // the same preference store.
        QTest::qWait(50);
        closeSettings();
        m_model = nullptr;
        m_watched->dispose();
        m_watched = watch("s1");
        // The same store and subject id bring the switch back as off; s2, under another id, starts
        // with its default of on.
        QTRY_VERIFY(!session().currentNotificationsSettings().motionDetected);
        SubjectViewmodel* other = watch("s2");
        QTest::qWait(50);
        QVERIFY(other->masterSubject()->currentNotificationsSettings().motionDetected);
        other->dispose();
    }

    void lightSwitchStartsFromTheTorch_data()
    {
        QTest::addColumn<int>("torch");
        QTest::addColumn<bool>("checked");
        QTest::newRow("torch on") << 70 << true;
        QTest::newRow("torch off") << 0 << false;
    }
    void lightSwitchStartsFromTheTorch()
    {
        QFETCH(int, torch);
        QFETCH(bool, checked);
        // The dialog is closed before the status arrives so the reopened view model loads with the
        // torch value already known.
        closeSettings();
        status("torch", qPrintable(QStringLiteral(R"({"value":%1})").arg(torch)));
        openSettings("s1");
        // The switch starts on when the torch value is above 0 (70) and off when it is 0.
        QCOMPARE(m_model->lightIntensityChecked(), checked);
    }

    void lightOffHidesThePreview()
    {
        m_model->updateLightIntensityChecked(true);
        m_model->updateShowPreview(true);
        QVERIFY(m_model->showPreview());
        m_model->updateLightIntensityChecked(false);
        QVERIFY(!m_model->lightIntensityChecked());
        QVERIFY(!m_model->showPreview());
        // Turning the light off also drops the preview and sets the session's torch to 0.
        QCOMPARE(session().torchBrightnessValue(), 0);
    }

    // A drag sends at most one torch control per 100 ms, then its final value.
    void lightDragIsPaced()
    {
        m_model->updateLightIntensityChecked(true);
        const qsizetype before = m_provider->published.size();
        QElapsedTimer clock;
        clock.start();
        // Drag positions 0.1 to 0.5 become torch values 10 to 50.
        for (int step = 1; step <= 5; ++step)
            m_model->dragTorch(step / 10.0);
        // Five changes within a few milliseconds: the first went, the newest waits for its turn.
        if (clock.elapsed() < TorchDragThrottle::kInterval)
            QCOMPARE(controls(before), (QStringList { R"(torch {"value":10})" }));
        // This waits for the newest waiting value, 50, to go at its due time; 20 to 40 are never
        // sent.
        QTRY_COMPARE(controls(before), (QStringList { R"(torch {"value":10})", R"(torch {"value":50})" }));
        m_model->dragTorch(0.6);
        // Whether 60 went is left open; the release has to send 70 last and leave the session at
        // 70.
        m_model->releaseTorch(0.7);
        QCOMPARE(controls(before).last(), QStringLiteral(R"(torch {"value":70})"));
        QCOMPARE(session().torchBrightnessValue(), 70);
    }

    void tilesFollowTheUnit_data()
    {
        QTest::addColumn<bool>("motion");
        QTest::addColumn<bool>("audio");
        QTest::addColumn<bool>("saveMode");
        QTest::addColumn<QStringList>("tiles");
        QTest::newRow("below 1.1.0, no motion, no analysis")
            << false << false << false << QStringList { "noiseSensitivity", "videoQuality", "lightIntensity" };
        QTest::newRow("everything") << true << true << true
                                    << QStringList { "noiseSensitivity", "motionDetection", "videoQuality",
                                           "lightIntensity", "saving", "audioAnalysis" };
    }
    void tilesFollowTheUnit()
    {
        QFETCH(bool, motion);
        QFETCH(bool, audio);
        QFETCH(bool, saveMode);
        QFETCH(QStringList, tiles);
        // Before the unit's capabilities are known: the three tiles every unit has.
        QCOMPARE(m_model->tiles(), (QStringList { "noiseSensitivity", "videoQuality", "lightIntensity" }));
        QSignalSpy changed(m_model, &MonitoringSettingsViewmodel::menuSettingsChanged);
        Capabilities capabilities;
        capabilities.isMotionDetectionSupported = motion;
        capabilities.isAudioAnalysisSupported = audio;
        session().updateCapabilities(capabilities);
        session().updateSupportsSaveMode(saveMode);
        // Two updates are made, so one or more change signals are accepted.
        QVERIFY(changed.count() >= 1);
        QCOMPARE(m_model->tiles(), tiles);
    }

    // A control the broker did not take: the session shows the old value, and the dialog hears of
    // it once per burst.
    void refusedControlsShowOncePerBurst_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("subtype");
        QTest::newRow("a light drag") << "torchDrag"
                                      << "torch";
        QTest::newRow("video quality") << "videoBasic"
                                       << "saveMode";
        QTest::newRow("an alert switch") << "childAwakeOff"
                                         << "notificationsSettings";
        QTest::newRow("sensitivity") << "sensitivity45"
                                     << "audioThreshold";
        QTest::newRow("motion intensity") << "intensityHigh"
                                          << "motionDetectionSettings";
    }
    void refusedControlsShowOncePerBurst()
    {
        QFETCH(QString, action);
        QFETCH(QString, subtype);
        // The torch is first reported at 20, so a refused drag can be checked against it.
        status("torch", R"({"value":20})");
        // With the broker disconnected every control is refused, and the session keeps its old
        // values.
        m_provider->setState(BrokerConnectionState::disconnected);
        QSignalSpy bursts(m_dialog.get(), &MonitoringSettingsSession::controlNotSentBurst);
        if (action == QLatin1String("torchDrag")) {
            // Seven drags 40 ms apart, about 280 ms in all, let several paced sends fail; they
            // still count as one burst.
            for (int step = 3; step <= 9; ++step) {
                m_model->dragTorch(step / 10.0);
                QTest::qWait(40);
            }
            m_model->releaseTorch(0.9);
            QCOMPARE(session().torchBrightnessValue(), 20);
        } else if (action == QLatin1String("videoBasic")) {
            m_model->updateVideoQuality(false);
            // The refused basic quality leaves HD on, just as the refused intensity keeps index 1
            // and the refused threshold keeps 60.
            QVERIFY(m_model->videoQualityHd());
        } else if (action == QLatin1String("childAwakeOff")) {
            m_dialog->updateNotificationSwitch(QStringLiteral("childAwake"), false);
            QVERIFY(session().currentNotificationsSettings().childAwake);
        } else if (action == QLatin1String("sensitivity45")) {
            m_model->releaseSensitivity(0.45, 400);
            QCOMPARE(session().audioThreshold(), 60);
        } else if (action == QLatin1String("intensityHigh")) {
            m_model->updateMotionDetectionIntensity(2);
            QCOMPARE(m_model->motionIntensityIndex(), 1);
        }
        QCOMPARE(bursts.count(), 1);
        // The burst's first argument names the subtype whose control was refused first.
        QCOMPARE(bursts.first().first().toString(), subtype);
        // After a quiet moment, the next refusal is a new burst.
        QTest::qWait(MonitoringSettingsSession::kBurstQuiet + 100);
        m_model->updateVideoQuality(false);
        // The refusal after the quiet time is counted as a second burst.
        QCOMPARE(bursts.count(), 2);
    }

    // The settings dialog registers the session and the screen its view model under the subject
    // id; closing takes both away, so the next dialog works on its own subject.
    void registrationsLastAsLongAsTheDialog()
    {
        auto& registry = ServiceRegistry::instance();
        // While the dialog is open, the registry returns this exact session under "s1".
        QCOMPARE(registry.getIfRegistered<BaseSubject>(QStringLiteral("s1")).get(), &session());
        QCOMPARE(MonitoringSettingsViewmodel::registered(QStringLiteral("s1")), m_model);
        QCOMPARE(m_dialog->viewModel(), m_model);
        QCOMPARE(m_model->subject(), &session());
        closeSettings();
        m_model = nullptr;
        // Closing the dialog removes both the subject registration and the view model registration
        // for "s1".
        QVERIFY(!registry.isRegistered<BaseSubject>(QStringLiteral("s1")));
        QVERIFY(!MonitoringSettingsViewmodel::registered(QStringLiteral("s1")));

        SubjectViewmodel* other = watch("s2");
        openSettings("s2");
        QCOMPARE(m_model->subject(), other->masterSubject());
        QCOMPARE(registry.getIfRegistered<BaseSubject>(QStringLiteral("s2")).get(), other->masterSubject());
        QVERIFY(!registry.isRegistered<BaseSubject>(QStringLiteral("s1")));
        closeSettings();
        m_model = nullptr;
        other->dispose();
        // Disposing s2 with its dialog already closed leaves no registration under "s2" either.
        QVERIFY(!registry.isRegistered<BaseSubject>(QStringLiteral("s2")));
    }

    // A registration made by someone else is neither replaced nor removed.
    void anotherRegistrationStays()
    {
        closeSettings();
        m_model = nullptr;
        auto& registry = ServiceRegistry::instance();
        MasterSubject* other = watch("s3")->masterSubject();
        // The deleter does nothing because s3's own view model owns that subject; the registry
        // only holds it under the key "s1".
        registry.registerSingletonSafe(std::shared_ptr<BaseSubject>(other, [](BaseSubject*) {}), QStringLiteral("s1"));
        openSettings("s1");
        // The session finds "s1" already taken, so it registers nothing and later has nothing to
        // remove.
        QVERIFY(!m_dialog->registeredSubject());
        closeSettings();
        m_model = nullptr;
        QCOMPARE(registry.getIfRegistered<BaseSubject>(QStringLiteral("s1")).get(), other);
        // Looked up by id because only its subject was kept; m_watched for s1 is left for cleanup.
        SubjectViewmodel::registered(QStringLiteral("s3"))->dispose();
    }

    // The session going while the dialog is open leaves no registration that aims at it.
    void aSessionThatGoesIsUnregistered()
    {
        QVERIFY(m_dialog->registeredSubject());
        m_watched->dispose();
        // Disposing the subject clears its registration while the dialog is still open.
        QVERIFY(!ServiceRegistry::instance().isRegistered<BaseSubject>(QStringLiteral("s1")));
        // A fresh watch gives cleanup a live subject to dispose.
        m_watched = watch("s1");
    }
};

// Unlike the rules test, this one uses the application-creating QTEST_MAIN instead of the GUI-less
// variant.
QTEST_MAIN(MonitoringSettingsViewmodelTest)
#include "MonitoringSettingsViewmodelTest.moc"
