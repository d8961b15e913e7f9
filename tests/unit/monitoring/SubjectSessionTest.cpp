/*
 * Tests one MasterSubject over a FakeMqttProvider. Status reports are delivered on
 * "wimsy3/g1/S/status/<subtype>" topics and their effect is read back through properties. Each
 * control call is checked against the exact topic and JSON it publishes. init builds the session
 * with preferences in a temporary directory and a messenger factory bound to the shared provider,
 * gives it station "station", group "g1" and subject "S", and only then marks the provider
 * connected. Values are compared through describe, which renders properties and records as short
 * strings, and payloads through sent, which masks the timestamp.
 */
#include "FakeMqttProvider.h"
#include "LogCapture.h"

#include "backend/storage/FileSecretStore.h"
#include "backend/storage/PreferenceStore.h"
#include "core/ServiceRegistry.h"
#include "features/monitoring/MasterSubject.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Every camera built here reports its torch as "on"; only the id and the orientation vary between
// tests.
Camera camera(const char* id, const char* orientation)
{
    return Camera { QLatin1String(id), QLatin1String(orientation), QStringLiteral("on") };
}

// A value as the tables below write it: enumerations by name, records by their fields.
QString describe(const MasterSubject& subject, const QString& property)
{
    if (property == QLatin1String("batteryState"))
        return QStringLiteral("%1 %2").arg(subject.batteryState().level).arg(
            QVariant::fromValue(subject.batteryState().state).toString());
    if (property == QLatin1String("motionDetectionSettings")) {
        const MotionDetectionSettings s = subject.motionDetectionSettings();
        return QStringLiteral("%1 %2 %3 %4")
            .arg(s.enable)
            .arg(s.isSavingVideoEnabled)
            .arg(s.isMotionSirenEnabled)
            .arg(motionDetectionIntensityName(s.motionDetectionIntensity));
    }
    if (property == QLatin1String("notificationsSettings")) {
        const Notifications n = subject.currentNotificationsSettings();
        return QStringLiteral("%1 %2 %3 %4 %5")
            .arg(n.unpluggedFromBatteryCharging)
            .arg(n.batteryLowLevel)
            .arg(n.childDisconnect)
            .arg(n.childAwake)
            .arg(n.motionDetected);
    }
    // Save modes render two flags and the video quality together, so a test can show that a
    // save-mode report leaves the quality alone.
    if (property == QLatin1String("saveModes"))
        return QStringLiteral("%1 %2 %3")
            .arg(subject.isPowerSaveModeEnabled())
            .arg(subject.isLowDataModeEnabled())
            .arg(QVariant::fromValue(subject.videoQuality()).toString());
    // Any other name is read as a Qt property of the session. That needs the property declared in
    // its meta-object, and an unknown name gives an invalid variant, which renders as "null".
    const QVariant value = subject.property(property.toLatin1().constData());
    // A map is written as compact JSON. QVariantMap keeps its keys sorted, which is why the speak
    // row expects "deviceId" before "isActive".
    if (value.typeId() == QMetaType::QVariantMap)
        return QString::fromUtf8(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact));
    if (value.typeId() == QMetaType::QVariantList) {
        QStringList items;
        for (const QVariant& item : value.toList())
            items.append(item.toString());
        return items.join(QLatin1Char(','));
    }
    return value.isNull() ? QStringLiteral("null") : value.toString();
}

// What went out, with the time left out: "topic {json}".
QString sent(const FakeMqttProvider::Publication& publication)
{
    // Compiled once and reused. Every "timestamp" followed by digits is replaced, so
    // "timestamp":123 becomes "timestamp":T and payloads compare exactly.
    static const QRegularExpression timestamp(QStringLiteral("\"timestamp\":\\d+"));
    return publication.topic + QLatin1Char(' ')
        + QString::fromUtf8(publication.bytes).replace(timestamp, QStringLiteral("\"timestamp\":T"));
}

} // namespace

// One session on a broker connection without a broker: every status the unit may report, and every
// remote control with the exact bytes it sends.
class SubjectSessionTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<LogCapture> m_logs;
    std::shared_ptr<FakeMqttProvider> m_provider;
    std::shared_ptr<PreferenceStore> m_preferences;
    std::unique_ptr<MasterSubject> m_subject;

    // Delivers one status report for subject "S" in group "g1". The sender defaults to the unit. A
    // null data pointer delivers the report with no payload at all, which the "no data" row uses.
    void status(const char* subtype, const char* data, const char* sender = "unit-1")
    {
        m_provider->deliver(QStringLiteral("wimsy3/g1/S/status/") + QLatin1String(subtype), QLatin1String(sender),
            QStringLiteral("status"), QLatin1String(subtype),
            data ? std::optional<QString>(QLatin1String(data)) : std::nullopt);
    }

private Q_SLOTS:
    void init()
    {
        ServiceRegistry::instance().reset();
        m_logs = std::make_unique<LogCapture>();
        m_provider = std::make_shared<FakeMqttProvider>();
        m_dir = std::make_unique<QTemporaryDir>();
        m_preferences = std::make_shared<PreferenceStore>(m_dir->filePath(QStringLiteral("settings.ini")),
            std::make_shared<FileSecretStore>(m_dir->filePath(QStringLiteral("secrets.json"))));
        // The factory captures the provider by value, and each messenger the session makes talks
        // to this same FakeMqttProvider.
        m_subject = std::make_unique<MasterSubject>(m_preferences,
            [provider = m_provider](const MqttSettings& settings) { return Messenger::make(settings, provider); });
        MqttSettings settings;
        settings.deviceId = QStringLiteral("station");
        settings.groupId = QStringLiteral("g1");
        settings.subjectId = QStringLiteral("S");
        settings.role = DeviceRole::master;
        // The settings are given before the provider is marked connected.
        m_subject->setSettings(settings);
        m_provider->setState(BrokerConnectionState::connected);
    }
    void cleanup()
    {
        // The session is destroyed first, while the provider it was built over is still alive.
        m_subject.reset();
        m_provider.reset();
        ServiceRegistry::instance().reset();
    }

    // The rows pin the conversion from audio level to percentage. -20 gives 100, -90 gives 0, and
    // -55, midway between them, gives 50. Results outside that span are not clamped: -95 gives -7,
    // 0 gives 71 and 60 gives -14.
    void audioLevelPercentages_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("percentage");
        QTest::newRow("loud") << -20 << 100;
        QTest::newRow("half, away from zero") << -55 << 50;
        QTest::newRow("quiet") << -90 << 0;
        QTest::newRow("above the loudest") << 0 << 71;
        QTest::newRow("below the quietest stays negative") << -95 << -7;
        QTest::newRow("far above") << 60 << -14;
    }
    void audioLevelPercentages()
    {
        QFETCH(int, level);
        QFETCH(int, percentage);
        QCOMPARE(MasterSubject::audioLevelPercentage(level), percentage);
        // The same level is also delivered as a report. Because the history starts empty in each
        // test, the stored percentage must be its only entry.
        status("audioLevel", qPrintable(QStringLiteral("{\"audioLevel\":%1}").arg(level)));
        QCOMPARE(m_subject->audioLevelHistory(), QList<int> { percentage });
    }

    // Enumerations are matched without regard to case ("ACTIVE", "CHARGING", "HIGH"). Unknown
    // names become unknown, except motion, which falls back to off. Motion settings missing
    // optional keys default to false and medium.
    void eachStatusSetsItsValue_data()
    {
        QTest::addColumn<QString>("subtype");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("value");
        QTest::newRow("state") << "state" << R"({"activity":"ACTIVE"})" << "activeState" << "active";
        QTest::newRow("state unknown name") << "state" << R"({"activity":"napping"})" << "activeState" << "unknown";
        QTest::newRow("battery") << "battery" << R"({"level":55,"state":"CHARGING"})" << "batteryState" << "55 charging";
        QTest::newRow("battery unknown state") << "battery" << R"({"level":5,"state":"leaking"})" << "batteryState"
                                               << "5 unknown";
        QTest::newRow("connectivity 3g") << "connectivity" << R"({"type":"3g"})" << "connectivityState" << "threeG";
        QTest::newRow("connectivity unknown") << "connectivity" << R"({"type":"4g"})" << "connectivityState"
                                              << "unknown";
        QTest::newRow("motion") << "motion" << R"({"state":"inMotion"})" << "motionState" << "motion";
        QTest::newRow("motion unknown is off") << "motion" << R"({"state":"moving"})" << "motionState" << "off";
        QTest::newRow("motion settings without optional keys")
            << "motionDetectionSettings" << R"({"enable":true})" << "motionDetectionSettings" << "1 0 0 medium";
        QTest::newRow("motion settings in full")
            << "motionDetectionSettings"
            << R"({"enable":true,"isSavingVideoEnabled":true,"isMotionSirenEnabled":true,"motionDetectionIntensity":"HIGH"})"
            << "motionDetectionSettings" << "1 1 1 high";
        // A notifications report carries no motionDetected key, so that flag keeps its current
        // value, shown as 1. The report's "batteryCharging" key fills the first rendered field,
        // unpluggedFromBatteryCharging.
        QTest::newRow("notifications keep motionDetected")
            << "notificationsSettings"
            << R"({"batteryCharging":false,"batteryLowLevel":false,"childDisconnect":true,"childAwake":false})"
            << "notificationsSettings" << "0 0 1 0 1";
        // Even with isLowResolutionEnabled set, a save-mode report leaves the video quality at
        // "hd".
        QTest::newRow("save mode leaves the quality")
            << "saveMode" << R"({"isPowerSaveModeEnabled":true,"isLowDataModeEnabled":true,"isLowResolutionEnabled":true})"
            << "saveModes" << "1 1 hd";
        QTest::newRow("torch") << "torch" << R"({"value":70})" << "torchBrightness" << "70";
        QTest::newRow("torch available") << "torchAvailable" << R"({"available":true})" << "torchAvailable" << "true";
        QTest::newRow("threshold") << "audioThreshold" << R"({"audioThreshold":35})" << "audioThreshold" << "35";
        QTest::newRow("analysis settings") << "audioAnalysisSettings" << R"({"enable":true})"
                                           << "isAudioAnalysisEnabled" << "true";
        QTest::newRow("vpn") << "vpn" << R"({"vpn":"wg0"})" << "vpn" << "wg0";
        // The speak and lullaby reports are stored whole as maps, not parsed into fields.
        QTest::newRow("speak kept as its record")
            << "speak" << R"({"isActive":true,"deviceId":"other"})" << "speak" << R"({"deviceId":"other","isActive":true})";
        QTest::newRow("lullaby kept as its record") << "lullaby" << R"({"volume":0.5})" << "lullaby" << R"({"volume":0.5})";
    }
    void eachStatusSetsItsValue()
    {
        QFETCH(QString, subtype);
        QFETCH(QString, data);
        QFETCH(QString, property);
        QFETCH(QString, value);
        status(qPrintable(subtype), qPrintable(data));
        QCOMPARE(describe(*m_subject, property), value);
    }

    // A report that cannot be read changes nothing, and the next one is handled; so are playback
    // reports and the station's own messages.
    void ignoredAndUnreadableReportsChangeNothing_data()
    {
        QTest::addColumn<QString>("subtype");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("property");
        QTest::newRow("level not a number") << "battery" << R"({"level":"high","state":"full"})" << "unit-1"
                                           << "batteryState";
        QTest::newRow("unknown motion intensity")
            << "motionDetectionSettings" << R"({"enable":true,"motionDetectionIntensity":"extreme"})" << "unit-1"
            << "motionDetectionSettings";
        QTest::newRow("camera id before the cameras are known") << "currentCameraId" << R"({"id":"1"})" << "unit-1"
                                                                << "cameraOrientation";
        QTest::newRow("no data") << "torch" << QString() << "unit-1" << "torchBrightness";
        QTest::newRow("playback") << "playback" << R"({"isActive":true})" << "unit-1" << "videoPlayback";
        QTest::newRow("own message") << "state" << R"({"activity":"active"})" << "station" << "activeState";
    }
    void ignoredAndUnreadableReportsChangeNothing()
    {
        QFETCH(QString, subtype);
        QFETCH(QString, data);
        QFETCH(QString, sender);
        QFETCH(QString, property);
        // The value is taken before the report so the comparison does not depend on any default.
        const QString before = describe(*m_subject, property);
        status(qPrintable(subtype), data.isNull() ? nullptr : qPrintable(data), qPrintable(sender));
        QCOMPARE(describe(*m_subject, property), before);
        // A valid torch report after the rejected one proves that the session still handles what
        // comes next.
        status("torch", R"({"value":42})");
        QCOMPARE(m_subject->torchBrightnessValue(), 42);
    }

    void cameraIdNamesAKnownCamera()
    {
        // Orientations are taken from the cameras given here. An id that names none of them leaves
        // the current orientation unchanged, as the "7" report shows.
        m_subject->setCameras({ camera("0", "back"), camera("1", "front"), camera("2", "other") });
        status("currentCameraId", R"({"id":"0"})");
        QCOMPARE(m_subject->cameraOrientation(), CameraOrientation::back);
        status("currentCameraId", R"({"id":"7"})");
        QCOMPARE(m_subject->cameraOrientation(), CameraOrientation::back);
        status("currentCameraId", R"({"id":"2"})");
        QCOMPARE(m_subject->cameraOrientation(), CameraOrientation::other);
    }

    // A front and a back camera can switch, and so can two back cameras. A single front camera
    // cannot, and neither can two cameras of orientation "other".
    void canSwitchCamera_data()
    {
        QTest::addColumn<QList<Camera>>("cameras");
        QTest::addColumn<bool>("canSwitch");
        QTest::newRow("front and back") << QList<Camera> { camera("0", "front"), camera("1", "back") } << true;
        QTest::newRow("front only") << QList<Camera> { camera("0", "front") } << false;
        QTest::newRow("two others") << QList<Camera> { camera("0", "other"), camera("1", "other") } << false;
        QTest::newRow("two backs") << QList<Camera> { camera("0", "back"), camera("1", "back") } << true;
    }
    void canSwitchCamera()
    {
        QFETCH(QList<Camera>, cameras);
        QFETCH(bool, canSwitch);
        QSignalSpy stateChanged(m_subject.get(), &MasterSubject::cameraStateChanged);
        // Each setCameras emits cameraStateChanged exactly once, and the state always starts at
        // front whatever the list holds.
        m_subject->setCameras(cameras);
        QCOMPARE(m_subject->canSwitchCamera(), canSwitch);
        QCOMPARE(m_subject->cameraState(), (CameraState { CameraOrientation::front, canSwitch }));
        QCOMPARE(stateChanged.count(), 1);
    }

    // The limit's worth of reports at -90 (0%) is followed by five at -20 (100%). The oldest five
    // are dropped, so the size stays at the limit, the newest entry comes last and exactly five
    // entries are 100.
    void audioLevelHistoryKeepsTheNewestThousand()
    {
        for (int i = 0; i < MasterSubject::kAudioLevelHistoryLimit + 5; ++i)
            status("audioLevel", i < MasterSubject::kAudioLevelHistoryLimit ? R"({"audioLevel":-90})" : R"({"audioLevel":-20})");
        QCOMPARE(m_subject->audioLevelHistory().size(), MasterSubject::kAudioLevelHistoryLimit);
        QCOMPARE(m_subject->audioLevelHistory().last(), 100);
        QCOMPARE(m_subject->audioLevelHistory().count(100), 5);
    }

    // The operation index selects a call in the switch below. The expected line is "topic {json}"
    // with the keys in the order data, sender, timestamp, type, subtype, and with the timestamp
    // masked as sent does.
    void eachControlSendsItsBytes_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("expected");
        const QString prefix = QStringLiteral("wimsy3/g1/S/control/");
        auto line = [&](const char* subtype, const char* data) {
            return prefix + QLatin1String(subtype) + QStringLiteral(" {\"data\":") + QLatin1String(data)
                + QStringLiteral(",\"sender\":\"station\",\"timestamp\":T,\"type\":\"control\",\"subtype\":\"")
                + QLatin1String(subtype) + QStringLiteral("\"}");
        };
        // From the initial front orientation, nextCamera asks for the back camera.
        QTest::newRow("switch camera from front") << 0 << line("nextCamera", R"({"deviceCameraOrientation":"back"})");
        QTest::newRow("torch") << 1 << line("torch", R"({"value":70})");
        // Motion controls send the whole record, and fields never set keep their defaults of false
        // and medium.
        QTest::newRow("motion detection on")
            << 2
            << line("motionDetectionSettings",
                   R"({"enable":true,"isSavingVideoEnabled":false,"isMotionSirenEnabled":false,"motionDetectionIntensity":"medium"})");
        QTest::newRow("motion intensity")
            << 3
            << line("motionDetectionSettings",
                   R"({"enable":false,"isSavingVideoEnabled":false,"isMotionSirenEnabled":false,"motionDetectionIntensity":"high"})");
        QTest::newRow("motion recording")
            << 4
            << line("motionDetectionSettings",
                   R"({"enable":false,"isSavingVideoEnabled":true,"isMotionSirenEnabled":false,"motionDetectionIntensity":"medium"})");
        // The flag unpluggedFromBatteryCharging goes out under the "batteryCharging" key, and
        // motionDetected does not appear in the payload.
        QTest::newRow("notifications")
            << 5
            << line("notificationsSettings",
                   R"({"batteryCharging":false,"batteryLowLevel":true,"childDisconnect":true,"childAwake":false})");
        // A save-mode control sends all three flags. Choosing the basic quality is what sets
        // isLowResolutionEnabled.
        QTest::newRow("power save")
            << 6
            << line("saveMode", R"({"isPowerSaveModeEnabled":true,"isLowDataModeEnabled":false,"isLowResolutionEnabled":false})");
        QTest::newRow("low data")
            << 7
            << line("saveMode", R"({"isPowerSaveModeEnabled":false,"isLowDataModeEnabled":true,"isLowResolutionEnabled":false})");
        QTest::newRow("basic quality")
            << 8
            << line("saveMode", R"({"isPowerSaveModeEnabled":false,"isLowDataModeEnabled":false,"isLowResolutionEnabled":true})");
        QTest::newRow("audio analysis") << 9 << line("audioAnalysisSettings", R"({"enable":true})");
        QTest::newRow("threshold") << 10 << line("audioThreshold", R"({"audioThreshold":35})");
    }
    void eachControlSendsItsBytes()
    {
        QFETCH(int, operation);
        QFETCH(QString, expected);
        // Only two fields are set false. The expected payload shows batteryLowLevel and
        // childDisconnect as true, which is their default here.
        Notifications notifications;
        notifications.unpluggedFromBatteryCharging = false;
        notifications.childAwake = false;
        switch (operation) {
        case 0: m_subject->switchCamera(); break;
        case 1: m_subject->updateTorch(70); break;
        case 2: m_subject->updateMotionDetection(true); break;
        case 3: m_subject->updateMotionDetectionIntensity(MotionDetectionIntensity::high); break;
        case 4: m_subject->updateMotionDetectionRecordSettings(true); break;
        case 5: m_subject->updateNotificationsSettings(notifications); break;
        case 6: m_subject->updatePowerSaveMode(true); break;
        case 7: m_subject->updateLowDataMode(true); break;
        case 8: m_subject->updateVideoQuality(VideoQuality::basic); break;
        case 9: m_subject->updateAudioAnalysis(true); break;
        case 10: m_subject->updateAudioThreshold(35); break;
        }
        // Each control must publish exactly once, with nothing sent before it.
        QCOMPARE(m_provider->published.size(), 1);
        QCOMPARE(sent(m_provider->published.first()), expected);
    }

    // The control that the broker does not take: the value goes back and the screen is told.
    void untakenControlPutsTheValueBack()
    {
        // While connected, the torch, the save mode and the camera move to their new values: 20,
        // low data on, and back.
        status("torch", R"({"value":20})");
        status("saveMode", R"({"isPowerSaveModeEnabled":false,"isLowDataModeEnabled":true})");
        m_subject->switchCamera();
        QCOMPARE(m_subject->cameraOrientation(), CameraOrientation::back);
        // Once disconnected, the provider refuses to publish. Each control that goes through the
        // broker then restores its previous value and emits controlNotSent with its subtype.
        m_provider->setState(BrokerConnectionState::disconnected);
        QSignalSpy notSent(m_subject.get(), &MasterSubject::controlNotSent);

        m_subject->updateTorch(90);
        m_subject->updateLowDataMode(false);
        m_subject->switchCamera();
        m_subject->updateNotificationVideoRecorded(false);

        QCOMPARE(m_subject->torchBrightnessValue(), 20);
        QVERIFY(m_subject->isLowDataModeEnabled());
        QCOMPARE(m_subject->cameraOrientation(), CameraOrientation::back);
        // Three notices, in call order. updateNotificationVideoRecorded emits none because it does
        // not go through the broker.
        QCOMPARE(notSent.count(), 3);
        QCOMPARE(notSent.at(0).first().toString(), QStringLiteral("torch"));
        QCOMPARE(notSent.at(1).first().toString(), QStringLiteral("saveMode"));
        QCOMPARE(notSent.at(2).first().toString(), QStringLiteral("nextCamera"));
        // A preference of this station needs no broker.
        QVERIFY(!m_subject->notificationVideoRecorded());
    }

    // A mute, a video request and talk-back asked for before any connection are what the first
    // connection will restore; nothing goes out meanwhile.
    void switchesBeforeAConnectionArePending()
    {
        // Listening starts out pending, and starting it with false takes it off. The other three
        // requests become pending without being published, and the session does not report
        // listening.
        QVERIFY(m_subject->pendingListen());
        QVERIFY(m_subject->startListening(false));
        QVERIFY(m_subject->startWatchingVideo(true));
        QVERIFY(m_subject->startTalking(true));
        QVERIFY(m_subject->startSendingVideo(true));
        QVERIFY(!m_subject->pendingListen());
        QVERIFY(m_subject->pendingWatchVideo());
        QVERIFY(m_subject->pendingTalk());
        QVERIFY(m_subject->pendingSendVideo());
        QVERIFY(!m_subject->isListening());
        QVERIFY(m_provider->published.isEmpty());

        // Another station talking with its picture refuses ours; switching ours off always works.
        status("speak", R"({"isActive":true,"deviceId":"other-station"})");
        QVERIFY(!m_subject->startSendingVideo(true));
        QVERIFY(m_subject->startSendingVideo(false));
        QVERIFY(!m_subject->pendingSendVideo());
        status("speak", R"({"isActive":true,"deviceId":"station"})");
        QVERIFY(m_subject->startSendingVideo(true));
    }

    // The video-recorded and motion-detected switches live on this station, per subject: the next
    // session reads them back.
    void stationSwitchesAreKeptPerSubject()
    {
        // The flag starts true but is loaded asynchronously, hence the retry.
        QTRY_VERIFY(m_subject->notificationVideoRecorded());
        m_subject->updateNotificationVideoRecorded(false);
        Notifications notifications = m_subject->currentNotificationsSettings();
        notifications.motionDetected = false;
        m_subject->updateNotificationsSettings(notifications);
        // waitFor blocks until the coroutine returns the stored value, and the retry covers a
        // write that has not landed yet. The key ends in the subject id "S".
        QTRY_COMPARE(QCoro::waitFor(m_preferences->getBool(QStringLiteral("notificationVideoRecorded-S"))),
            std::optional<bool>(false));
        // A second session over the same preferences and settings reads both flags back as false.
        // childAwake is not stored this way and shows its default, true.
        MasterSubject next(m_preferences,
            [provider = m_provider](const MqttSettings& settings) { return Messenger::make(settings, provider); });
        next.setSettings(*m_subject->settings());
        QTRY_VERIFY(!next.notificationVideoRecorded());
        QTRY_VERIFY(!next.currentNotificationsSettings().motionDetected);
        QVERIFY(next.currentNotificationsSettings().childAwake);
    }

    // Once disposed, the session hears nothing, announces nothing and keeps its last values.
    void disposedSessionIsClosed()
    {
        // The last value before disposal is 20, and the spy starts only after it.
        status("torch", R"({"value":20})");
        QSignalSpy changed(m_subject.get(), &MasterSubject::torchBrightnessChanged);
        m_subject->dispose();
        // dispose removes the session's status subscription from the provider.
        QVERIFY(!m_provider->subscribedTopics().contains(QStringLiteral("wimsy3/g1/S/status/torch")));
        // After disposal neither this report nor the control changes the torch. No signal fires
        // and nothing is published.
        status("torch", R"({"value":90})");
        m_subject->updateTorch(50);
        QCOMPARE(m_subject->torchBrightnessValue(), 20);
        QCOMPARE(changed.count(), 0);
        QVERIFY(m_provider->published.isEmpty());
    }
};

// QTEST_GUILESS_MAIN runs the slots under a core application without a GUI, and the moc include
// serves the Q_OBJECT class declared in this file.
QTEST_GUILESS_MAIN(SubjectSessionTest)
#include "SubjectSessionTest.moc"
