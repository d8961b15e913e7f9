/*
 * Tests three things: parsing of the --remote-notification start option, the queuing behaviour of
 * MethodChannel, and the manual FCM channel handler that feeds NotificationsService. Options are
 * parsed from argument lists shaped like a process command line, with an error string filled on
 * failure. MethodChannel calls made before a handler exists must wait, then be answered in call
 * order once setMethodCallHandler runs. The handler test wires a NotificationsService, built on
 * fake repositories and a temporary preference store, to a channel with the plugin's channel name.
 * It then checks the reply and how many fcmMessage signals follow.
 */
#include "FakeRepositories.h"
#include "RecordingPlatformHelper.h"

#include "app/ManualFcmChannelHandler.h"
#include "app/ManualFcmPlugin.h"
#include "backend/push/NotificationsService.h"
#include "backend/push/PushChannel.h"
#include "backend/storage/FileSecretStore.h"
#include "backend/storage/PreferenceKeys.h"
#include "backend/storage/PreferenceStore.h"
#include "core/MethodChannel.h"
#include "core/ServiceRegistry.h"
#include "core/StartOptions.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class HostBridgeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The value must parse as a JSON object, given either as the next argument or after "=". A
    // nested JSON string such as "data" stays text, and the number n becomes 2. Arrays, JSON
    // strings, broken JSON and a missing value all fill the error. An absent option is no error
    // and leaves remoteNotification empty.
    void remoteNotificationOption_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QVariant>("expected");
        QTest::addColumn<bool>("fails");

        const QVariantMap map { { QStringLiteral("messageType"), QStringLiteral("STATUS_MESSAGE") },
            { QStringLiteral("data"), QStringLiteral("{\"a\":1}") }, { QStringLiteral("n"), 2 } };
        const QString json = QStringLiteral(R"({"messageType":"STATUS_MESSAGE","data":"{\"a\":1}","n":2})");
        QTest::newRow("object") << QStringList { "wimsy-lite", "--remote-notification", json } << QVariant(map)
                                << false;
        QTest::newRow("with =") << QStringList { "wimsy-lite", "--remote-notification=" + json } << QVariant(map)
                                << false;
        QTest::newRow("empty object") << QStringList { "wimsy-lite", "--remote-notification", "{}" }
                                      << QVariant(QVariantMap()) << false;
        QTest::newRow("a list") << QStringList { "wimsy-lite", "--remote-notification", "[1]" } << QVariant() << true;
        QTest::newRow("a text") << QStringList { "wimsy-lite", "--remote-notification", "\"x\"" } << QVariant() << true;
        QTest::newRow("not JSON") << QStringList { "wimsy-lite", "--remote-notification", "{oops" } << QVariant()
                                  << true;
        QTest::newRow("no value") << QStringList { "wimsy-lite", "--remote-notification" } << QVariant() << true;
        QTest::newRow("absent") << QStringList { "wimsy-lite", "--monitor", "all" } << QVariant() << false;
    }
    void remoteNotificationOption()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QVariant, expected);
        QFETCH(bool, fails);
        QString error;
        const StartOptions options = StartOptions::parse(arguments, &error);
        // The error stays empty on success, so its emptiness alone tells whether parsing failed.
        QCOMPARE(!error.isEmpty(), fails);
        if (fails)
            QCOMPARE(error, QStringLiteral("--remote-notification needs a JSON object"));
        // An invalid QVariant in the expected column means no map should come out, which holds for
        // every failing row.
        QCOMPARE(options.remoteNotification.has_value(), expected.isValid());
        if (expected.isValid())
            QCOMPARE(QVariant(*options.remoteNotification), expected);
    }

    void callsWaitForTheHandler()
    {
        // Both calls are queued before any handler exists, so neither reply callback may run yet.
        MethodChannel channel(QStringLiteral("test/channel"));
        QStringList replies;
        channel.invokeMethod(QStringLiteral("first"), 1,
            [&](const MethodChannel::Reply& reply) { replies.append(reply.value.toString()); });
        channel.invokeMethod(QStringLiteral("second"), 2,
            [&](const MethodChannel::Reply& reply) { replies.append(reply.value.toString()); });
        QVERIFY(replies.isEmpty());
        // Installing the handler drains the queue in call order: "first" with 1 gives "first=1",
        // then "second=2".
        channel.setMethodCallHandler([](const QString& method, const QVariant& arguments) {
            return MethodChannel::Reply::success(method + QLatin1Char('=') + arguments.toString());
        });
        QCOMPARE(replies, (QStringList { "first=1", "second=2" }));
        // named must give equal channels for the same name.
        QCOMPARE(MethodChannel::named(QStringLiteral("a")), MethodChannel::named(QStringLiteral("a")));
    }

    // Only didReceiveRemoteNotification with a map argument succeeds and emits one fcmMessage. A
    // non-map argument answers BadArguments with empty details. Any other method answers
    // Unimplemented, with the method name in the details.
    void handlerAnswers_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariant>("arguments");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("details");
        QTest::addColumn<int>("events");

        const QVariantMap change { { QStringLiteral("messageType"), QStringLiteral("BROADCAST_GROUP_CHANGE") } };
        QTest::newRow("remote notification") << "didReceiveRemoteNotification" << QVariant(change) << true << ""
                                             << "" << 1;
        QTest::newRow("not a map") << "didReceiveRemoteNotification" << QVariant(QStringLiteral("x")) << false
                                   << "BadArguments"
                                   << "" << 0;
        QTest::newRow("another method") << "getToken" << QVariant(change) << false << "Unimplemented"
                                        << "Method getToken not implemented" << 0;
    }
    void handlerAnswers()
    {
        QFETCH(QString, method);
        QFETCH(QVariant, arguments);
        QFETCH(bool, ok);
        QFETCH(QString, code);
        QFETCH(QString, details);
        QFETCH(int, events);

        // Resetting at both the start and the end keeps the registry empty around each data row.
        ServiceRegistry::instance().reset();
        QTemporaryDir dir;
        CallLog log;
        auto preferences = std::make_shared<PreferenceStore>(dir.filePath(QStringLiteral("settings.ini")),
            std::make_shared<FileSecretStore>(dir.filePath(QStringLiteral("secrets.json"))));
        // A stored access token is what counts as signed in; a signed-out service raises no event
        // for a message.
        QCoro::waitFor(preferences->setString(PreferenceKeys::accessToken, QStringLiteral("access")));
        auto service = std::make_shared<NotificationsService>(
            NotificationsService::Services { std::make_shared<FakeNotificationsRepository>(log),
                std::make_shared<FakeSubjectsRepository>(log), std::make_shared<FakeUserRepository>(log), preferences,
                std::make_shared<RecordingPlatformHelper>(), std::make_shared<PushChannel>() });
        QSignalSpy published(service.get(), &NotificationsService::fcmMessage);

        // The host's bridge hands it over as the plugin does; the application answers.
        MethodChannel channel(ManualFcmPlugin::channelName);
        // The handler captures the shared_ptr by value, so the service stays alive for every call
        // the channel makes.
        channel.setMethodCallHandler([service](const QString& name, const QVariant& value) {
            return ManualFcmChannelHandler::handle(service, name, value);
        });
        std::optional<MethodChannel::Reply> reply;
        // The handler is already set, so the reply callback must run before invokeMethod returns;
        // QVERIFY(reply) checks this.
        channel.invokeMethod(method, arguments, [&reply](const MethodChannel::Reply& answer) { reply = answer; });
        QVERIFY(reply);
        QCOMPARE(reply->ok, ok);
        QCOMPARE(reply->errorCode, code);
        QCOMPARE(reply->errorDetails.toString(), details);
        // The count is polled because the service may emit fcmMessage after the reply has been
        // given.
        QTRY_COMPARE(published.size(), events);
        ServiceRegistry::instance().reset();
    }
};

QTEST_GUILESS_MAIN(HostBridgeTest)
#include "HostBridgeTest.moc"
