/*
 * Integration test of the desktop station's push notifications, run against a private session bus,
 * a recording notification server and a backend stack on a fixed port. For each test function or
 * data row, init builds a fresh HOME, a new account, a started station, a sign-in and a subject
 * named "Ema". The helpers read the backend control endpoint "push_registrations" to learn a
 * token's channel state, and post to "push" to send news to a topic. The tests cover which
 * messages show a notification, replacement, clicks, withdrawal on sign-out, camera unit alerts,
 * restarts, another account's news and a missing bus. A test must call receive() before pushing so
 * the token's topic is active.
 */
#include "AccountStack.h"
#include "FakeMonitoring.h"
#include "FreePort.h"
#include "LogCapture.h"
#include "PairedAccount.h"
#include "PrivateSessionBus.h"
#include "RecordingNotificationServer.h"
#include "StationServices.h"

#include "backend/model/monitoring/FirebaseStatus.h"
#include "backend/push/MonitoredSubject.h"
#include "backend/push/MonitoringSelection.h"
#include "backend/push/NotificationsService.h"
#include "backend/push/PushChannel.h"
#include "backend/push/VideoCreatedData.h"
#include "backend/repository/SubjectNotificationsRepository.h"
#include "backend/storage/PreferenceKeys.h"
#include "backend/storage/PreferenceStore.h"
#include "backend/usecase/CleanDataUseCase.h"
#include "core/ServiceRegistry.h"
#include "core/platform/PlatformHelper.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Expected body of every clip notification.
const QString kClipText = QStringLiteral("made a new video motion detection...");

} // namespace

class NotificationsStationTest : public QObject {
    Q_OBJECT

private:
    // The station reaches this bus through DBUS_SESSION_BUS_ADDRESS, which startStation sets.
    PrivateSessionBus m_bus;
    // Records every notification shown or closed on the private bus and can send clicks back. Its
    // list spans the whole run, so tests compare against a size taken beforehand.
    std::unique_ptr<RecordingNotificationServer> m_server;
    std::unique_ptr<AccountStack> m_stack;
    std::unique_ptr<PairedAccount> m_account;
    // Made new in init and removed in cleanup, so a station restarted within one test sees the
    // same HOME and the same stored token.
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<StationServices> m_station;
    // Replaced on each startStation; cleanup prints it only when the test failed.
    std::unique_ptr<LogCapture> m_logs;
    QString m_email;
    QString m_groupId;
    QString m_subjectId;
    // Every fcmMessage the current station emitted; cleared in init.
    QList<FcmMessage> m_events;

    DevBackendProcess& backend() { return m_stack->backend(); }
    NotificationsService& service() { return m_station->get<NotificationsService>(); }
    PushChannel& channel() { return m_station->get<PushChannel>(); }
    // Empty when the station has stored no token yet.
    QString token() { return m_station->stored(PreferenceKeys::fcmToken).value_or(QString()); }

    QString email(const char* name)
    {
        return QString::fromLatin1(QTest::currentTestFunction()) + QLatin1Char('-')
            + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'))
            + QLatin1Char('-') + QLatin1String(name) + QStringLiteral("@example.com");
    }

    // The station as the program starts it, in the test's HOME, talking to the private bus.
    void startStation()
    {
        m_station
            = std::make_unique<StationServices>(backend().baseUrl().toString(), QStringLiteral("en"), m_home->path());
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus.address().toUtf8());
        m_logs = std::make_unique<LogCapture>();
        // A new station brings a new NotificationsService, so this connection is made again on
        // every start.
        connect(&service(), &NotificationsService::fcmMessage, this,
            [this](const FcmMessage& event) { m_events.append(event); });
    }
    void signIn(const QString& email)
    {
        // Records the group id, which the station's topic and every push use.
        const auto user = m_station->signIn(email, QLatin1String(PairedAccount::kPassword));
        QVERIFY(user);
        m_groupId = user->groupUUID;
    }
    // Starts receiving and waits until the backend sends the account's news to this station.
    void receive()
    {
        // Starting the service is not enough: the channel must be ready, and the backend must list
        // the group topic as active for this token, before a push is delivered rather than
        // dropped.
        QCoro::waitFor(service().start());
        QTRY_VERIFY_WITH_TIMEOUT(channel().isReady(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(topicActive(token(), m_groupId), 20000);
    }

    // Reads all push registrations and returns the one for this token. An unknown token gives an
    // empty object, which makes topicActive false and queued -1.
    QJsonObject channelOf(const QString& fcmToken)
    {
        const QJsonArray channels = m_account->control()
                                        .get(backend().controlUrl(QStringLiteral("push_registrations")))
                                        .json()
                                        .object()
                                        .value(QStringLiteral("channels"))
                                        .toArray();
        for (const QJsonValue& each : channels) {
            if (each.toObject().value(QStringLiteral("fcmToken")).toString() == fcmToken)
                return each.toObject();
        }
        return {};
    }
    bool topicActive(const QString& fcmToken, const QString& topic)
    {
        for (const QJsonValue& each : channelOf(fcmToken).value(QStringLiteral("subscriptions")).toArray()) {
            const QJsonObject subscription = each.toObject();
            if (subscription.value(QStringLiteral("topic")).toString() == topic)
                return subscription.value(QStringLiteral("active")).toBool();
        }
        return false;
    }
    // How many messages the backend still holds for the token; -1 when it has no channel for it.
    int queued(const QString& fcmToken) { return channelOf(fcmToken).value(QStringLiteral("queued")).toInt(-1); }
    // The reply carries the counts the tests read: "sent" for delivered at once, "queued" for held
    // until the station connects.
    QJsonObject push(const QString& topic, const QJsonObject& data)
    {
        const QJsonObject body { { QStringLiteral("topic"), topic }, { QStringLiteral("data"), data } };
        return m_account->control()
            .post(backend().controlUrl(QStringLiteral("push")), QJsonDocument(body).toJson())
            .json()
            .object();
    }
    // A clip-uploaded message for the subject, with a fixed timestamp.
    static QJsonObject clip(const QString& subjectId, const QString& clipId)
    {
        return { { QStringLiteral("messageType"), QStringLiteral("BROADCAST_VIDEO_UPLOADED") },
            { QStringLiteral("data"), VideoCreatedData { 1700000000000, subjectId, clipId }.toJson() } };
    }
    static QJsonObject alert(const QString& subjectId, const QString& statusType)
    {
        return { { QStringLiteral("messageType"), QStringLiteral("STATUS_MESSAGE") },
            { QStringLiteral("data"),
                FirebaseStatus { subjectId, 1700000000000, statusType, QStringLiteral("unit") }.toJson() } };
    }

private Q_SLOTS:
    // Order matters: the notification server needs the bus address, and the account needs the
    // started stack's backend and broker.
    void initTestCase()
    {
        const QString busFailure = m_bus.start();
        QVERIFY2(busFailure.isEmpty(), qPrintable(busFailure));
        m_server = std::make_unique<RecordingNotificationServer>();
        const QString serverFailure = m_server->start(m_bus.address());
        QVERIFY2(serverFailure.isEmpty(), qPrintable(serverFailure));
        // A fixed port, so the backend comes back where the station looks for it.
        const quint16 port = FreePort::pick();
        // A port of 0 is rejected before the stack is started on it.
        QVERIFY(port != 0);
        m_stack = std::make_unique<AccountStack>(QStringList { QStringLiteral("--port"), QString::number(port) });
        QString error;
        QVERIFY2(m_stack->start(&error), qPrintable(error));
        m_stack->exportStationEnvironment();
        m_account = std::make_unique<PairedAccount>(m_stack->backend(), m_stack->broker());
    }
    // The station must be started before signIn, and the subject can only be made once sign-in has
    // given the group id.
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        m_events.clear();
        m_email = email("parent");
        m_account->createAccount(m_email);
        startStation();
        signIn(m_email);
        m_subjectId = m_account->createSubject(m_groupId, QStringLiteral("Ema"));
        QVERIFY(!m_subjectId.isEmpty());
    }
    void cleanup()
    {
        if (QTest::currentTestFailed())
            m_logs->print();
        // The station goes before HOME is deleted.
        m_station.reset();
        m_logs.reset();
        m_home.reset();
    }

    // An empty summary means no notification is expected. "events" counts fcmMessage emissions,
    // "warnings" the new warning log lines. Rows with empty data get a message built from their
    // tag.
    void messages_data()
    {
        QTest::addColumn<QJsonObject>("data");
        QTest::addColumn<bool>("monitored");
        QTest::addColumn<bool>("signedOut");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("events");
        QTest::addColumn<int>("warnings");

        // Builds a message that has only a messageType, with no data.
        const auto type = [](const char* name) { return QJsonObject { { "messageType", name } }; };
        QTest::newRow("subject changed") << type("BROADCAST_SUBJECT_CHANGE") << false << false << ""
                                         << "" << 1 << 0;
        QTest::newRow("group changed") << type("BROADCAST_GROUP_CHANGE") << false << false << ""
                                       << "" << 1 << 0;
        QTest::newRow("camera changed") << type("BROADCAST_CAMERA_CHANGE") << false << false << ""
                                        << "" << 1 << 0;
        QTest::newRow("explore app") << type("BROADCAST_EXPLORE_APP") << false << false << ""
                                     << "" << 0 << 0;
        // An unknown or missing type, or data that is not the expected object, must be handled by
        // logging exactly one warning and emitting nothing.
        QTest::newRow("unknown type") << type("NEWS_FROM_THE_FUTURE") << false << false << ""
                                      << "" << 0 << 1;
        QTest::newRow("missing type") << QJsonObject { { "data", "{}" } } << false << false << ""
                                      << "" << 0 << 1;
        QTest::newRow("bad data") << QJsonObject { { "messageType", "BROADCAST_VIDEO_UPLOADED" }, { "data", "[]" } }
                                  << false << false << ""
                                  << "" << 0 << 1;
        // A clip for an unmonitored child still shows a notification titled with the child's name.
        QTest::newRow("clip") << QJsonObject() << false << false << "Ema" << kClipText << 1 << 0;
        QTest::newRow("cry of a monitored child") << QJsonObject() << true << false << "Ema"
                                                  << "Ema Baby cry was detected." << 0 << 0;
        QTest::newRow("cry of a child not monitored") << QJsonObject() << false << false << ""
                                                      << "" << 0 << 0;
        QTest::newRow("clip, signed out") << QJsonObject() << false << true << ""
                                          << "" << 0 << 0;
    }
    void messages()
    {
        QFETCH(QJsonObject, data);
        QFETCH(bool, monitored);
        QFETCH(bool, signedOut);
        QFETCH(QString, summary);
        QFETCH(QString, body);
        QFETCH(int, events);
        QFETCH(int, warnings);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        // Tags starting with "clip" get a clip; the others get a BABY_CRY_DETECTED alert. For
        // example, "cry of a child not monitored" sends the alert with no subject registered and
        // expects nothing shown.
        if (data.isEmpty())
            data = tag.startsWith(QLatin1String("clip")) ? clip(m_subjectId, QStringLiteral("clip-1"))
                                                         : alert(m_subjectId, QStringLiteral("BABY_CRY_DETECTED"));
        receive();
        const auto subject = std::make_shared<FakeMonitoredSubject>();
        // Registering a FakeMonitoredSubject under the subject id makes the child count as
        // monitored.
        if (monitored)
            ServiceRegistry::instance().registerSingletonSafe<MonitoredSubject>(subject, m_subjectId);
        if (signedOut)
            QCoro::waitFor(m_station->get<PreferenceStore>().remove(PreferenceKeys::accessToken));
        // Baselines, because the server's list and the log build up across rows.
        const qsizetype before = m_server->notifications().size();
        const int warningsBefore = m_logs->messages(LogLevel::warning).size();
        // Alerts go to the subject's subscribers; the rest to the account's topic.
        const QJsonObject sent = push(m_groupId, data);
        // Exactly one delivery reached a connected channel.
        QCOMPARE(sent.value(QStringLiteral("sent")).toInt(), 1);

        // Acknowledged only once handled: then whatever it caused has happened.
        QTRY_COMPARE_WITH_TIMEOUT(queued(token()), 0, 20000);
        // A short wait after the queue drains, so a late notification would still be counted.
        QTest::qWait(200);
        const auto shown = m_server->notifications().mid(before);
        if (summary.isEmpty()) {
            QCOMPARE(shown.size(), 0);
        } else {
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown.first().summary, summary);
            QCOMPARE(shown.first().body, body);
            QCOMPARE(shown.first().appName, QStringLiteral("Wimsy Lite"));
            // Each notification offers a "default" action with an empty label.
            QCOMPARE(shown.first().actions, (QStringList { QStringLiteral("default"), QString() }));
        }
        QCOMPARE(m_events.size(), events);
        QCOMPARE(m_logs->messages(LogLevel::warning).size() - warningsBefore, warnings);
        // The token never reaches the log.
        for (const QString& line : m_logs->allMessages())
            QVERIFY2(!line.contains(token()), qPrintable(line));
    }

    // The second clip notification must carry the first one's id as replacesId.
    void secondNotificationReplacesTheFirst()
    {
        receive();
        const qsizetype before = m_server->notifications().size();
        push(m_groupId, clip(m_subjectId, QStringLiteral("clip-1")));
        QTRY_COMPARE_WITH_TIMEOUT(m_server->notifications().size(), before + 1, 20000);
        push(m_groupId, clip(m_subjectId, QStringLiteral("clip-2")));
        QTRY_COMPARE_WITH_TIMEOUT(m_server->notifications().size(), before + 2, 20000);
        const auto first = m_server->notifications().at(before);
        const auto second = m_server->notifications().at(before + 1);
        // A zero id could not be told apart from "replaces nothing".
        QVERIFY(first.id != 0);
        QCOMPARE(second.replacesId, first.id);
    }

    void clicks()
    {
        receive();
        const auto selection = std::make_shared<FakeSelection>();
        // The fake selection and monitored subject let a click on an alert be turned into choosing
        // that child.
        ServiceRegistry::instance().registerSingletonSafe<MonitoringSelection>(selection);
        ServiceRegistry::instance().registerSingletonSafe<MonitoredSubject>(
            std::make_shared<FakeMonitoredSubject>(), m_subjectId);
        QSignalSpy recordings(&service(), &NotificationsService::openRecording);
        QSignalSpy raised(&service(), &NotificationsService::raiseRequested);

        const qsizetype before = m_server->notifications().size();
        push(m_groupId, clip(m_subjectId, QStringLiteral("clip-7")));
        QTRY_COMPARE_WITH_TIMEOUT(m_server->notifications().size(), before + 1, 20000);
        const uint clipId = m_server->notifications().last().id;
        QTest::qWait(100);
        // Another program's notification, clicked: not ours.
        m_server->click(clipId + 1000);
        // Neither a click on an unknown id nor a non-default action may open the recording; only
        // the third click counts, as the single recording shows.
        m_server->click(clipId, QStringLiteral("other"));
        m_server->click(clipId);
        QTRY_COMPARE(recordings.size(), 1);
        // A clip click opens that subject's recording with the clip id, and also asks for the
        // window to be raised.
        QCOMPARE(recordings.first(), (QVariantList { m_subjectId, QStringLiteral("clip-7") }));
        QCOMPARE(raised.size(), 1);

        push(m_groupId, alert(m_subjectId, QStringLiteral("SPEECH_DETECTED")));
        QTRY_COMPARE_WITH_TIMEOUT(m_server->notifications().size(), before + 2, 20000);
        QTest::qWait(100);
        // Clicking an alert selects the child in monitoring and raises the window, but opens no
        // recording.
        m_server->click(m_server->notifications().last().id);
        QTRY_COMPARE(selection->selected, QStringList { m_subjectId });
        QCOMPARE(recordings.size(), 1);
        QCOMPARE(raised.size(), 2);
    }

    void signOutWithdrawsTheNotification()
    {
        receive();
        const qsizetype before = m_server->notifications().size();
        push(m_groupId, clip(m_subjectId, QStringLiteral("clip-1")));
        QTRY_COMPARE_WITH_TIMEOUT(m_server->notifications().size(), before + 1, 20000);
        const uint shown = m_server->notifications().last().id;
        QTest::qWait(100);
        // Clearing the station's data must close the notification it had shown.
        QVERIFY(QCoro::waitFor(m_station->get<CleanDataUseCase>().execute()).isSuccess());
        QTRY_VERIFY(m_server->closed().contains(shown));
    }

    // "setting" names a property of Notifications that is switched on or off. An empty body means
    // the alert must not be shown; the cry row expects it shown with the switch off.
    void cameraUnitClipAndAlerts_data()
    {
        QTest::addColumn<QString>("statusType");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("body");

        QTest::newRow("awake, switch on") << "NOISE_LEVEL_EXCEEDED"
                                          << "childAwake" << true << "Ema is awake...";
        QTest::newRow("awake, switch off") << "NOISE_LEVEL_EXCEEDED"
                                           << "childAwake" << false << "";
        QTest::newRow("low battery, switch on") << "LOW_BATTERY_LEVEL"
                                                << "batteryLowLevel" << true << "Ema has a low battery level...";
        QTest::newRow("low battery, switch off") << "LOW_BATTERY_LEVEL"
                                                 << "batteryLowLevel" << false << "";
        QTest::newRow("cry: always") << "BABY_CRY_DETECTED"
                                     << "childAwake" << false << "Ema Baby cry was detected.";
    }
    void cameraUnitClipAndAlerts()
    {
        QFETCH(QString, statusType);
        QFETCH(QString, setting);
        QFETCH(bool, on);
        QFETCH(QString, body);
        receive();
        QString unitId;
        // Pairs a camera unit with this station's device, group and subject.
        auto unit
            = m_account->pairUnit(m_station->deviceId(), m_groupId, m_subjectId, QStringLiteral("Nursery"), &unitId);
        QVERIFY(unit);
        // On failure the unit's events are printed before the test stops.
        if (!unit->waitForEvent("ready")) {
            unit->printEvents();
            QFAIL("the unit is not ready");
        }

        // A clip the unit records: the notification is titled with the child's name.
        const qsizetype before = m_server->notifications().size();
        // The unit records a one-second clip; the backend's clip notification arrives without any
        // push from the test.
        unit->send({ { "recordClip", { { "subject", m_subjectId.toStdString() }, { "seconds", 1 } } } });
        QVERIFY(unit->waitForEvent("clipUploaded", 30000));
        QTRY_COMPARE_WITH_TIMEOUT(m_server->notifications().size(), before + 1, 20000);
        QCOMPARE(m_server->notifications().last().summary, QStringLiteral("Ema"));
        QCOMPARE(m_server->notifications().last().body, kClipText);

        // The child open in monitoring, as its subject view model subscribes it.
        const auto subject = std::make_shared<FakeMonitoredSubject>();
        // The setting is found by name among the gadget's properties and written into the fake
        // subject's settings; a negative index means the name matched no property.
        const int index = Notifications::staticMetaObject.indexOfProperty(setting.toLatin1().constData());
        QVERIFY(index >= 0);
        Notifications::staticMetaObject.property(index).writeOnGadget(&subject->settings, on);
        ServiceRegistry::instance().registerSingletonSafe<MonitoredSubject>(subject, m_subjectId);
        // Subscribes to the subject as its view model would, so the unit's alert reaches this
        // station.
        QVERIFY(QCoro::waitFor(m_station->get<SubjectNotificationsRepository>().subscribe(m_subjectId)).isSuccess());

        unit->send(
            { { "alert", { { "subject", m_subjectId.toStdString() }, { "statusType", statusType.toStdString() } } } });
        QVERIFY(unit->waitForEvent("alertSent"));
        // The drained queue plus a pause gives a hidden alert time to have appeared.
        QTRY_COMPARE_WITH_TIMEOUT(queued(token()), 0, 20000);
        QTest::qWait(300);
        if (body.isEmpty()) {
            // Only the clip notification from earlier.
            QCOMPARE(m_server->notifications().size(), before + 1);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(m_server->notifications().size(), before + 2, 20000);
            QCOMPARE(m_server->notifications().last().summary, QStringLiteral("Ema"));
            QCOMPARE(m_server->notifications().last().body, body);
        }
        QVERIFY(unit->stop());
    }

    void tokenAndQueuedClipSurviveARestart()
    {
        receive();
        const QString first = token();
        QVERIFY(!first.isEmpty());
        // The station goes; the clip recorded meanwhile waits at the backend.
        m_station.reset();
        // The push must come only once the backend sees the channel disconnected, otherwise it
        // could be sent rather than queued.
        QTRY_VERIFY_WITH_TIMEOUT(!channelOf(first).value(QStringLiteral("connected")).toBool(), 20000);
        const qsizetype before = m_server->notifications().size();
        QCOMPARE(
            push(m_groupId, clip(m_subjectId, QStringLiteral("clip-away"))).value(QStringLiteral("queued")).toInt(), 1);

        startStation();
        receive();
        // The restarted station keeps its token, and the queued clip is delivered to it.
        QCOMPARE(token(), first);
        QTRY_COMPARE_WITH_TIMEOUT(m_server->notifications().size(), before + 1, 20000);
        QCOMPARE(m_server->notifications().last().summary, QStringLiteral("Ema"));
        QTRY_COMPARE_WITH_TIMEOUT(queued(first), 0, 20000);

        // A third start gets nothing again.
        m_station.reset();
        startStation();
        receive();
        QTest::qWait(500);
        QCOMPARE(m_server->notifications().size(), before + 1);
    }

    void backendRestartIsFollowed()
    {
        receive();
        // The station must notice the loss, then reconnect and reactivate its topic on its own
        // once the backend is back.
        QVERIFY(backend().stop());
        QTRY_VERIFY_WITH_TIMEOUT(!channel().isReady(), 20000);
        QString error;
        QVERIFY2(backend().start(&error), qPrintable(error));
        QTRY_VERIFY_WITH_TIMEOUT(channel().isReady(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(topicActive(token(), m_groupId), 20000);
        const qsizetype before = m_server->notifications().size();
        QCOMPARE(
            push(m_groupId, clip(m_subjectId, QStringLiteral("clip-after"))).value(QStringLiteral("sent")).toInt(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(m_server->notifications().size(), before + 1, 20000);
    }

    void anotherAccountsNewsIsDropped()
    {
        receive();
        const QString fcmToken = token();
        // The token and HOME outlive the station, so the next start is the same installation.
        m_station.reset();
        QTRY_VERIFY_WITH_TIMEOUT(!channelOf(fcmToken).value(QStringLiteral("connected")).toBool(), 20000);
        // News of the first account waits for this installation while it signs in to another one.
        QCOMPARE(
            push(m_groupId, clip(m_subjectId, QStringLiteral("clip-old"))).value(QStringLiteral("queued")).toInt(), 1);
        const QString oldGroup = m_groupId;
        const QString other = email("other");
        m_account->createAccount(other);
        startStation();
        // The same installation signs in to a new account with a different group.
        signIn(other);
        QVERIFY(m_groupId != oldGroup);
        const qsizetype before = m_server->notifications().size();
        receive();
        // The queued clip is handed over and acknowledged, yet nothing is shown.
        QTRY_COMPARE_WITH_TIMEOUT(queued(fcmToken), 0, 20000);
        QTest::qWait(200);
        QCOMPARE(m_server->notifications().size(), before);
        QVERIFY(!topicActive(fcmToken, oldGroup));
        // Neither the backend nor the channel keeps the old group's topic.
        QVERIFY(!channel().topics().contains(oldGroup));
        // The clip, and the old group's news that this device left it.
        const QString dropped = QStringLiteral("Push message dropped, topic not subscribed: ");
        QVERIFY(m_logs->count(LogLevel::debug, dropped) >= 1);
        // Equal counts mean that every dropped message named the old group.
        QCOMPARE(m_logs->count(LogLevel::debug, dropped), m_logs->count(LogLevel::debug, dropped + oldGroup));
    }

    void withoutBusOneWarning()
    {
        // Points the bus at a path that does not exist, so desktop notifications cannot be
        // reached.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
        auto& platform = m_station->get<PlatformHelper>();
        platform.initLocalNotificationsPlugin({});
        platform.showLocalNotification(0, QStringLiteral("Ema"), QStringLiteral("?subjectId=x"), QStringLiteral("b"));
        platform.showLocalNotification(0, QStringLiteral("Ema"), QStringLiteral("?subjectId=x"), QStringLiteral("b"));
        // Two attempts without a bus give one warning, not one per notification.
        QCOMPARE(m_logs->count(LogLevel::warning, QStringLiteral("Desktop notifications unavailable: ")), 1);
    }
};

QTEST_GUILESS_MAIN(NotificationsStationTest)
#include "NotificationsStationTest.moc"
