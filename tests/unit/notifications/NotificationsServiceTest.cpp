/*
 * Exercises NotificationsService over fakes. Push maps go in through handleRemoteMessage, and the
 * test records four outputs: fcmMessage events, notifications shown by RecordingPlatformHelper,
 * warnings gathered by LogCapture, and active states handed to a fake MonitoredSubject. init
 * builds a fresh service for each test function over a cleared preference store in one shared
 * temporary directory. It signs in by storing an access token and loads two subjects: "s1" named
 * Ema and "a b" named Ada. A subject counts as monitored when the fake is registered in
 * ServiceRegistry under its id, and clip notifications are switched off per subject through
 * preferences. The click tests start the service, simulate taps, and check selection,
 * openRecording and raiseRequested.
 */
#include "FakeMonitoring.h"
#include "FakeRepositories.h"
#include "LogCapture.h"
#include "RecordingPlatformHelper.h"

#include "backend/model/monitoring/FirebaseStatus.h"
#include "backend/push/FcmMessageType.h"
#include "backend/push/MonitoredSubject.h"
#include "backend/push/MonitoringSelection.h"
#include "backend/push/NotificationPayload.h"
#include "backend/push/NotificationsService.h"
#include "backend/push/PushChannel.h"
#include "backend/push/VideoCreatedData.h"
#include "backend/storage/FileSecretStore.h"
#include "backend/storage/PreferenceKeys.h"
#include "backend/storage/PreferenceStore.h"
#include "core/ServiceRegistry.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Builds the raw push map the service receives. messageType is always set, and data only when
// given, so rows can test a missing data key.
QVariantMap message(const QString& type, const std::optional<QString>& data = {})
{
    QVariantMap map { { QStringLiteral("messageType"), type } };
    if (data)
        map.insert(QStringLiteral("data"), *data);
    return map;
}

// Serializes a clip-created record with a fixed timestamp; only the subject and the clip id matter
// to the assertions.
QString clip(const QString& subject, const QString& clipId)
{
    return VideoCreatedData { 1700000000000, subject, clipId }.toJson();
}

// Status record with a fixed timestamp and unit; the type string, such as NOISE_LEVEL_EXCEEDED,
// selects the alert and its text.
QString status(const QString& subject, const QString& type)
{
    return FirebaseStatus { subject, 1700000000000, type, QStringLiteral("unit-1") }.toJson();
}

// Flattens a shown notification into title|body|payload so rows can list expected notifications as
// strings, e.g. "Ema|Ema is sleeping|?subjectId=s1&masterMonitoring=true".
QString shown(const RecordingPlatformHelper::Shown& notification)
{
    return notification.title + QLatin1Char('|') + notification.body + QLatin1Char('|') + notification.payload;
}

// Names an event for comparison; only VideoUploaded carries its subject, giving "VideoUploaded
// s1".
QString kind(const FcmMessage& event)
{
    switch (event.kind) {
    case FcmMessage::Kind::SubjectChanged:
        return QStringLiteral("SubjectChanged");
    case FcmMessage::Kind::GroupChanged:
        return QStringLiteral("GroupChanged");
    case FcmMessage::Kind::CameraChanged:
        return QStringLiteral("CameraChanged");
    case FcmMessage::Kind::VideoUploaded:
        return QStringLiteral("VideoUploaded ") + event.subjectId;
    }
    return {};
}

// kEma is a listed subject; kSpaced contains a space, used to check percent-encoding in payloads.
const QString kEma = QStringLiteral("s1");
const QString kSpaced = QStringLiteral("a b");

} // namespace

class NotificationsServiceTest : public QObject {
    Q_OBJECT

private:
    // This directory is shared by every test function in the class; init clears the store instead
    // of making a new one.
    QTemporaryDir m_dir;
    // Handed to each fake repository and reset in init.
    CallLog m_log;
    // Recreated in init and dropped in cleanup, so warnings are counted per test function.
    std::unique_ptr<LogCapture> m_logs;
    std::shared_ptr<PreferenceStore> m_preferences;
    std::shared_ptr<FakeSubjectsRepository> m_subjects;
    std::shared_ptr<RecordingPlatformHelper> m_platform;
    std::shared_ptr<FakeMonitoredSubject> m_monitored;
    std::shared_ptr<NotificationsService> m_service;
    // Every fcmMessage emitted since init, in emission order.
    QList<FcmMessage> m_events;

    // Signed-in state is nothing more than the presence of the access token in preferences.
    void signIn(bool signedIn)
    {
        if (signedIn)
            QCoro::waitFor(m_preferences->setString(PreferenceKeys::accessToken, QStringLiteral("access")));
        else
            QCoro::waitFor(m_preferences->remove(PreferenceKeys::accessToken));
    }

private Q_SLOTS:
    void init()
    {
        ServiceRegistry::instance().reset();
        m_logs = std::make_unique<LogCapture>();
        m_log = {};
        m_preferences = std::make_shared<PreferenceStore>(m_dir.filePath(QStringLiteral("settings.ini")),
            std::make_shared<FileSecretStore>(m_dir.filePath(QStringLiteral("secrets.json"))));
        // The directory is shared, so without clearing, switches and tokens written by an earlier
        // test function would still be present.
        QCoro::waitFor(m_preferences->clear());
        signIn(true);
        m_subjects = std::make_shared<FakeSubjectsRepository>(m_log);
        // Ema's name fills the notification titles and texts; the third field is never asserted.
        m_subjects->subjects = QList<ApiSubject> { { kEma, QStringLiteral("Ema"), QStringLiteral("default1") },
            { kSpaced, QStringLiteral("Ada"), QStringLiteral("default2") } };
        m_platform = std::make_shared<RecordingPlatformHelper>();
        m_service = std::make_shared<NotificationsService>(NotificationsService::Services {
            std::make_shared<FakeNotificationsRepository>(m_log), m_subjects,
            std::make_shared<FakeUserRepository>(m_log), m_preferences, m_platform, std::make_shared<PushChannel>() });
        m_events.clear();
        // Connected before any message is handled, so every emission is recorded.
        connect(m_service.get(), &NotificationsService::fcmMessage, this,
            [this](const FcmMessage& event) { m_events.append(event); });
        // Created but not registered; a test registers it to make kEma or kSpaced count as
        // monitored.
        m_monitored = std::make_shared<FakeMonitoredSubject>();
    }
    void cleanup()
    {
        m_service.reset();
        ServiceRegistry::instance().reset();
        m_logs.reset();
    }

    void rawValuesRoundTrip()
    {
        // Every value from 0 up to broadcastTimePlanChange must convert to its raw text and back
        // to the same value.
        for (int i = 0; i <= int(FcmMessageType::broadcastTimePlanChange); ++i) {
            const auto type = FcmMessageType(i);
            QCOMPARE(fcmMessageTypeFromRawValue(fcmMessageTypeRawValue(type)), type);
        }
        // Raw values are case-sensitive, so the lowercase form is rejected.
        QCOMPARE(fcmMessageTypeFromRawValue(QStringLiteral("status_message")), std::nullopt);
        QCOMPARE(fcmMessageTypeRawValue(FcmMessageType::broadcastStatusMessage), QStringLiteral("STATUS_MESSAGE"));
    }

    // The columns are: the message; whether signed in; whether kEma is registered as monitored; a
    // subject whose clip switch is off; the expected event kinds; the shown notifications; the
    // prefix of the single expected warning (empty means none); and the states passed to the
    // monitored subject.
    void messages_data()
    {
        QTest::addColumn<QVariantMap>("message");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("monitored");
        QTest::addColumn<QString>("switchedOff");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QStringList>("notifications");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QList<ActiveState>>("states");

        const QString clipPayload = QStringLiteral("?subjectId=s1&videoId=c9");
        const QString alertPayload = QStringLiteral("?subjectId=s1&masterMonitoring=true");
        const QString clipText = QStringLiteral("made a new video motion detection...");
        QList<ActiveState> none;

        // The broadcast change types only emit their event: nothing is shown and no state is set.
        QTest::newRow("subject changed") << message(QStringLiteral("BROADCAST_SUBJECT_CHANGE")) << true << false
                                         << QString() << QStringList { "SubjectChanged" } << QStringList() << QString()
                                         << none;
        QTest::newRow("group changed") << message(QStringLiteral("BROADCAST_GROUP_CHANGE")) << true << false
                                       << QString() << QStringList { "GroupChanged" } << QStringList() << QString()
                                       << none;
        QTest::newRow("camera changed") << message(QStringLiteral("BROADCAST_CAMERA_CHANGE")) << true << false
                                        << QString() << QStringList { "CameraChanged" } << QStringList() << QString()
                                        << none;
        QTest::newRow("clip") << message(QStringLiteral("BROADCAST_VIDEO_UPLOADED"), clip(kEma, QStringLiteral("c9")))
                              << true << false << QString() << QStringList { "VideoUploaded s1" }
                              << QStringList { "Ema|" + clipText + "|" + clipPayload } << QString() << none;
        // Switching clips off for s1 keeps the event but drops the notification. Switching them
        // off for "a b" leaves s1's notification shown.
        QTest::newRow("clip, switch off: the event only")
            << message(QStringLiteral("BROADCAST_VIDEO_UPLOADED"), clip(kEma, QStringLiteral("c9"))) << true << false
            << kEma << QStringList { "VideoUploaded s1" } << QStringList() << QString() << none;
        QTest::newRow("clip of another subject's switch")
            << message(QStringLiteral("BROADCAST_VIDEO_UPLOADED"), clip(kEma, QStringLiteral("c9"))) << true << false
            << kSpaced << QStringList { "VideoUploaded s1" } << QStringList { "Ema|" + clipText + "|" + clipPayload }
            << QString() << none;
        // A subject id missing from the repository gives no event, no notification and no warning.
        QTest::newRow("clip of an unknown subject")
            << message(QStringLiteral("BROADCAST_VIDEO_UPLOADED"), clip(QStringLiteral("gone"), QStringLiteral("c9")))
            << true << false << QString() << QStringList() << QStringList() << QString() << none;
        // Unparsable data, data lacking the clip, and a missing data key each log exactly one
        // warning and produce nothing else.
        QTest::newRow("clip, data not JSON")
            << message(QStringLiteral("BROADCAST_VIDEO_UPLOADED"), QStringLiteral("{oops")) << true << false
            << QString() << QStringList() << QStringList() << QStringLiteral("Push message ignored: bad \"data\"")
            << none;
        QTest::newRow("clip, data without the clip")
            << message(QStringLiteral("BROADCAST_VIDEO_UPLOADED"), QStringLiteral("{\"subjectUuid\":\"s1\"}")) << true
            << false << QString() << QStringList() << QStringList()
            << QStringLiteral("Push message ignored: bad \"data\"") << none;
        QTest::newRow("clip, no data") << message(QStringLiteral("BROADCAST_VIDEO_UPLOADED")) << true << false
                                       << QString() << QStringList() << QStringList()
                                       << QStringLiteral("Push message ignored: \"data\" is not a text") << none;
        // Status alerts show only while kEma is monitored and emit no event. NOISE_LEVEL_EXCEEDED
        // marks the subject active and NOISE_LEVEL_DECREASED inactive, while other types leave the
        // states untouched. MONITORING_STARTED is never shown.
        QTest::newRow("awake, monitored")
            << message(QStringLiteral("STATUS_MESSAGE"), status(kEma, QStringLiteral("NOISE_LEVEL_EXCEEDED"))) << true
            << true << QString() << QStringList() << QStringList { "Ema|Ema is awake...|" + alertPayload } << QString()
            << QList<ActiveState> { ActiveState::active };
        QTest::newRow("sleeping, monitored: the name fills the text")
            << message(QStringLiteral("STATUS_MESSAGE"), status(kEma, QStringLiteral("NOISE_LEVEL_DECREASED"))) << true
            << true << QString() << QStringList() << QStringList { "Ema|Ema is sleeping|" + alertPayload } << QString()
            << QList<ActiveState> { ActiveState::inactive };
        QTest::newRow("cry, monitored") << message(
            QStringLiteral("STATUS_MESSAGE"), status(kEma, QStringLiteral("BABY_CRY_DETECTED")))
                                        << true << true << QString() << QStringList()
                                        << QStringList { "Ema|Ema Baby cry was detected.|" + alertPayload } << QString()
                                        << none;
        QTest::newRow("monitoring started: never shown")
            << message(QStringLiteral("STATUS_MESSAGE"), status(kEma, QStringLiteral("MONITORING_STARTED"))) << true
            << true << QString() << QStringList() << QStringList() << QString() << none;
        QTest::newRow("awake, not monitored")
            << message(QStringLiteral("STATUS_MESSAGE"), status(kEma, QStringLiteral("NOISE_LEVEL_EXCEEDED"))) << true
            << false << QString() << QStringList() << QStringList() << QString() << none;
        QTest::newRow("status, bad data")
            << message(QStringLiteral("STATUS_MESSAGE"), QStringLiteral("[1]")) << true << true << QString()
            << QStringList() << QStringList() << QStringLiteral("Push message ignored: bad \"data\"") << none;
        // Known types without handling do nothing quietly. An unknown, missing or non-text
        // messageType logs one warning.
        QTest::newRow("explore app: nothing") << message(QStringLiteral("BROADCAST_EXPLORE_APP")) << true << false
                                              << QString() << QStringList() << QStringList() << QString() << none;
        QTest::newRow("reminder change: nothing") << message(QStringLiteral("REMINDER_CHANGE")) << true << false
                                                  << QString() << QStringList() << QStringList() << QString() << none;
        QTest::newRow("unknown type") << message(QStringLiteral("SOMETHING_NEW")) << true << false << QString()
                                      << QStringList() << QStringList()
                                      << QStringLiteral("Push message ignored: unknown \"messageType\" SOMETHING_NEW")
                                      << none;
        QTest::newRow("missing type") << QVariantMap { { QStringLiteral("data"), QStringLiteral("{}") } } << true
                                      << false << QString() << QStringList() << QStringList()
                                      << QStringLiteral("Push message ignored: no \"messageType\"") << none;
        QTest::newRow("type not a text") << QVariantMap { { QStringLiteral("messageType"), 7 } } << true << false
                                         << QString() << QStringList() << QStringList()
                                         << QStringLiteral("Push message ignored: \"messageType\" is not a text")
                                         << none;
        // Without an access token no event and no notification come out, and no warning is logged.
        QTest::newRow("signed out: no event") << message(QStringLiteral("BROADCAST_SUBJECT_CHANGE")) << false << false
                                              << QString() << QStringList() << QStringList() << QString() << none;
        QTest::newRow("signed out: no clip")
            << message(QStringLiteral("BROADCAST_VIDEO_UPLOADED"), clip(kEma, QStringLiteral("c9"))) << false << false
            << QString() << QStringList() << QStringList() << QString() << none;
    }

    void messages()
    {
        QFETCH(QVariantMap, message);
        QFETCH(bool, signedIn);
        QFETCH(bool, monitored);
        QFETCH(QString, switchedOff);
        QFETCH(QStringList, events);
        QFETCH(QStringList, notifications);
        QFETCH(QString, warning);
        QFETCH(QList<ActiveState>, states);

        // Applied before handling, so the service reads the row's token state.
        signIn(signedIn);
        if (monitored)
            ServiceRegistry::instance().registerSingletonSafe<MonitoredSubject>(m_monitored, kEma);
        if (!switchedOff.isEmpty())
            QCoro::waitFor(m_preferences->setBool(PreferenceKeys::notificationVideoRecorded(switchedOff), false));

        QCoro::waitFor(m_service->handleRemoteMessage(message));

        QStringList seenEvents;
        for (const FcmMessage& event : std::as_const(m_events))
            seenEvents.append(kind(event));
        QCOMPARE(seenEvents, events);
        QStringList seenNotifications;
        for (const auto& notification : std::as_const(m_platform->shown)) {
            // Every shown notification is expected to use id 0.
            QCOMPARE(notification.id, 0);
            seenNotifications.append(shown(notification));
        }
        QCOMPARE(seenNotifications, notifications);
        const QStringList warnings = m_logs->messages(LogLevel::warning);
        if (warning.isEmpty()) {
            QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
        } else {
            QCOMPARE(warnings.size(), 1);
            // Only the start of the warning is checked, so any text the service appends after the
            // prefix is allowed.
            QVERIFY2(warnings.first().startsWith(warning), qPrintable(warnings.first()));
        }
        QCOMPARE(m_monitored->states, states);
    }

    // Each status type is governed by one Notifications switch named by the setting column, and
    // shows one body text.
    void alertSwitchesDecide_data()
    {
        QTest::addColumn<QString>("statusType");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("text");

        QTest::newRow("awake") << "NOISE_LEVEL_EXCEEDED"
                               << "childAwake"
                               << "Ema is awake...";
        QTest::newRow("sleeping") << "NOISE_LEVEL_DECREASED"
                                  << "childAwake"
                                  << "Ema is sleeping";
        QTest::newRow("motion") << "MOTION_DETECTED"
                                << "motionDetected"
                                << "Ema Motion detected";
        QTest::newRow("battery") << "LOW_BATTERY_LEVEL"
                                 << "batteryLowLevel"
                                 << "Ema has a low battery level...";
        QTest::newRow("charger") << "CHARGER_REQUIRED"
                                 << "unpluggedFromBatteryCharging"
                                 << "Ema unplugged from charging...";
        QTest::newRow("ended") << "MONITORING_ENDED_BY_CHILD_DEVICE"
                               << "childDisconnect"
                               << "Ema ended monitoring...";
    }

    void alertSwitchesDecide()
    {
        QFETCH(QString, statusType);
        QFETCH(QString, setting);
        QFETCH(QString, text);
        ServiceRegistry::instance().registerSingletonSafe<MonitoredSubject>(m_monitored, kEma);
        const QVariantMap alert = message(QStringLiteral("STATUS_MESSAGE"), status(kEma, statusType));

        QCoro::waitFor(m_service->handleRemoteMessage(alert));
        QCOMPARE(m_platform->shown.size(), 1);
        QCOMPARE(m_platform->shown.first().body, text);

        // The switch is looked up by property name in the Notifications meta-object, so the
        // setting text must match a property exactly; a wrong name gives -1.
        const int index = Notifications::staticMetaObject.indexOfProperty(setting.toLatin1().constData());
        QVERIFY(index >= 0);
        // Writes false into the monitored subject's settings. The same alert then shows nothing,
        // so the count stays at 1.
        Notifications::staticMetaObject.property(index).writeOnGadget(&m_monitored->settings, false);
        QCoro::waitFor(m_service->handleRemoteMessage(alert));
        QCOMPARE(m_platform->shown.size(), 1);
    }

    // The childAwake switch only controls whether the alert is shown; NOISE_LEVEL_EXCEEDED still
    // records active.
    void awakeWithSwitchOffStillMarksActive()
    {
        m_monitored->settings.childAwake = false;
        ServiceRegistry::instance().registerSingletonSafe<MonitoredSubject>(m_monitored, kEma);
        QCoro::waitFor(m_service->handleRemoteMessage(
            message(QStringLiteral("STATUS_MESSAGE"), status(kEma, QStringLiteral("NOISE_LEVEL_EXCEEDED")))));
        QVERIFY(m_platform->shown.isEmpty());
        QCOMPARE(m_monitored->states, QList<ActiveState> { ActiveState::active });
    }

    void payloadIsPercentEncoded()
    {
        // Monitoring "a b" makes its space appear as %20 in the payload, and decode turns it back
        // into "a b".
        ServiceRegistry::instance().registerSingletonSafe<MonitoredSubject>(m_monitored, kSpaced);
        QCoro::waitFor(m_service->handleRemoteMessage(
            message(QStringLiteral("STATUS_MESSAGE"), status(kSpaced, QStringLiteral("SPEECH_DETECTED")))));
        QCOMPARE(m_platform->shown.size(), 1);
        QCOMPARE(m_platform->shown.first().payload, QStringLiteral("?subjectId=a%20b&masterMonitoring=true"));
        const auto entries = NotificationPayload::decode(m_platform->shown.first().payload);
        QCOMPARE(NotificationPayload::value(entries, QStringLiteral("subjectId")), kSpaced);
    }

    // Alert taps select the subject only while a MonitoringSelection is registered. Clip taps with
    // a videoId emit openRecording with the subject and the clip. Each non-empty payload raises
    // the window once, and an empty payload raises nothing.
    void clicks_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<bool>("monitoringOpen");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QStringList>("recordings");
        QTest::addColumn<int>("raised");

        QTest::newRow("alert, monitoring open")
            << "?subjectId=a%20b&masterMonitoring=true" << true << QStringList { "a b" } << QStringList() << 1;
        QTest::newRow("alert, monitoring closed")
            << "?subjectId=s1&masterMonitoring=true" << false << QStringList() << QStringList() << 1;
        QTest::newRow("clip") << "?subjectId=s1&videoId=c9" << true << QStringList() << QStringList { "s1 c9" } << 1;
        QTest::newRow("clip without the clip id") << "?subjectId=s1" << true << QStringList() << QStringList() << 1;
        QTest::newRow("no payload") << "" << true << QStringList() << QStringList() << 0;
    }

    void clicks()
    {
        QFETCH(QString, payload);
        QFETCH(bool, monitoringOpen);
        QFETCH(QStringList, selected);
        QFETCH(QStringList, recordings);
        QFETCH(int, raised);
        // Always created so that selected can be compared; it receives calls only when registered.
        const auto selection = std::make_shared<FakeSelection>();
        if (monitoringOpen)
            ServiceRegistry::instance().registerSingletonSafe<MonitoringSelection>(selection);
        QStringList opened;
        connect(m_service.get(), &NotificationsService::openRecording, this,
            [&opened](const QString& subjectId, const QString& videoId) { opened.append(subjectId + ' ' + videoId); });
        QSignalSpy raises(m_service.get(), &NotificationsService::raiseRequested);

        QCoro::waitFor(m_service->start());
        // The results are compared right after the tap with no event-loop wait, so handling must
        // finish inside tap.
        m_platform->tap(payload);

        QCOMPARE(selection->selected, selected);
        QCOMPARE(opened, recordings);
        QCOMPARE(raises.size(), raised);
    }
};

QTEST_GUILESS_MAIN(NotificationsServiceTest)
#include "NotificationsServiceTest.moc"
