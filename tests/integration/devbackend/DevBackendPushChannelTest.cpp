/*
 * Exercises the push channel that a development backend serves over WebSocket on the same port as
 * its HTTP API. Clients open a PushSocket, say hello to get or keep a token, subscribe to topics
 * and acknowledge the messages delivered to them. Tests send messages through the test-control
 * push route and read the backend's state from the push_registrations listing, which channel and
 * subscriptions narrow down to one token. Group topics depend on which account registered the
 * token through the notifications API; twoAccountsAndAChannel sets up two accounts and one greeted
 * channel for those tests. One backend serves most tests, while channelSurvivesARestart runs two
 * backends in turn over a shared data directory.
 */
#include "BackendFixture.h"
#include "PushSocket.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The push channel on the backend's port: tokens kept across connections, topics, messages held until
// acknowledged, the queue of an absent client, bad frames, and which group topics take effect.
class DevBackendPushChannelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void helloKeepsItsTokenAcrossConnections();
    void messageOnATopicIsAcknowledged();
    void absentClientGetsQueuedMessagesOnce();
    void queueKeepsTheNewestHundred();
    void badFramesAreAnsweredWithAnError_data();
    void badFramesAreAnsweredWithAnError();
    void groupTopicTakesEffectOnceAUserOfTheGroupRegisteredTheToken();
    void registeringForAnotherAccountDropsTheOldGroupTopics();
    void channelSurvivesARestart();
    void plainHttpStaysOnTheSamePort();
    void pushCallRefusals_data();
    void pushCallRefusals();

private:
    // Builds a new client for the shared backend's push URL with the backend's TLS settings; tests
    // call open() on it before use.
    std::unique_ptr<PushSocket> socket()
    {
        return std::make_unique<PushSocket>(m_backend.process().pushUrl(), m_backend.process().sslConfiguration());
    }
    // POST testcontrol/push; the answer's body.
    QJsonObject push(const QJsonObject& body);
    // The "channels" entry of the token in the test-control listing.
    QJsonObject channel(const QString& token);
    // The token's subscriptions as "topic" → "active".
    QVariantMap subscriptions(const QString& token);
    // Registers the token for the session's account through the notifications API; a non-200
    // answer records a test failure showing the body.
    void registerToken(const BackendFixture::Session& session, const QString& token);
    // The tests unpack it with structured bindings, in member order: first, second, client, token.
    struct TwoAccounts {
        BackendFixture::Session first;
        BackendFixture::Session second;
        std::unique_ptr<PushSocket> client;
        QString token;
        // The token stays empty when the socket could not open, which makes the whole set invalid.
        bool isValid() const { return first.isValid() && second.isValid() && !token.isEmpty(); }
    };
    // Two new accounts ("<name>-1@example.com", "<name>-2@…") and a channel that said hello.
    TwoAccounts twoAccountsAndAChannel(const QString& name);

    // Shared by all tests except channelSurvivesARestart, which creates its own backends.
    BackendFixture m_backend;
};

void DevBackendPushChannelTest::initTestCase()
{
    QString error;
    QVERIFY2(m_backend.start(&error), qPrintable(error));
    // The channel is served over TLS, so the URL scheme is wss.
    QCOMPARE(m_backend.process().pushUrl().scheme(), u"wss"_s);
}

QJsonObject DevBackendPushChannelTest::push(const QJsonObject& body)
{
    const auto reply = m_backend.http().post(m_backend.control(u"push"_s), BackendFixture::json(body));
    // A refusal is recorded as a failure together with the answer's text; the parsed body, with
    // its sent and queued counts, is returned as well.
    if (reply.status != 200)
        QTest::qFail(qPrintable(u"push answered "_s + QString::fromUtf8(reply.body)), __FILE__, __LINE__);
    return reply.json().object();
}

QJsonObject DevBackendPushChannelTest::channel(const QString& token)
{
    // Reads the whole listing on every call. Each entry of the channels array belongs to one token
    // and carries its connected flag, queued count and subscriptions.
    const auto listing = m_backend.http().get(m_backend.control(u"push_registrations"_s)).json().object();
    for (const auto& entry : listing.value("channels").toArray()) {
        if (entry.toObject().value("fcmToken").toString() == token)
            return entry.toObject();
    }
    // An empty object means the backend lists no channel for the token, which
    // helloKeepsItsTokenAcrossConnections relies on.
    return {};
}

QVariantMap DevBackendPushChannelTest::subscriptions(const QString& token)
{
    QVariantMap topics;
    // An unknown token yields an empty map, because channel() then returns an empty object.
    for (const auto& entry : channel(token).value("subscriptions").toArray())
        topics.insert(entry.toObject().value("topic").toString(), entry.toObject().value("active").toBool());
    return topics;
}

void DevBackendPushChannelTest::registerToken(const BackendFixture::Session& session, const QString& token)
{
    const auto reply = m_backend.http().put(m_backend.api(u"notifications/update"_s),
        BackendFixture::json({ { "fcmToken", token } }), TestHttpClient::bearer(session.accessToken));
    if (reply.status != 200)
        QTest::qFail(qPrintable(u"token registration answered "_s + QString::fromUtf8(reply.body)), __FILE__, __LINE__);
}

DevBackendPushChannelTest::TwoAccounts DevBackendPushChannelTest::twoAccountsAndAChannel(const QString& name)
{
    TwoAccounts accounts;
    accounts.first = m_backend.signUp(name + u"-1@example.com"_s);
    accounts.second = m_backend.signUp(name + u"-2@example.com"_s);
    accounts.client = socket();
    // hello() without an argument asks for a new token; if open() fails, the token stays empty.
    if (accounts.client->open())
        accounts.token = accounts.client->hello();
    return accounts;
}

void DevBackendPushChannelTest::helloKeepsItsTokenAcrossConnections()
{
    auto client = socket();
    QVERIFY(client->open());
    const QString token = client->hello();
    // Tokens issued by the backend are 43 characters long.
    QCOMPARE(token.size(), 43);
    QCOMPARE(channel(token).value("connected").toBool(), true);
    client->close();
    // The backend notices the close asynchronously, so QTRY_COMPARE polls until the listing shows
    // the channel as disconnected.
    QTRY_COMPARE(channel(token).value("connected").toBool(), false);

    // The same client back: its token stays.
    QVERIFY(client->open());
    // Reconnecting with the same token keeps that token instead of getting a new one.
    QCOMPARE(client->hello(token), token);
    QTRY_COMPARE(channel(token).value("connected").toBool(), true);
    client->close();

    // A token this backend never issued is replaced by a new one.
    auto stranger = socket();
    QVERIFY(stranger->open());
    // A token the backend never issued is not adopted: a fresh one is issued, and no channel is
    // listed under the offered text.
    const QString issued = stranger->hello(u"made-up-token"_s);
    QVERIFY(!issued.isEmpty());
    QVERIFY(issued != token && issued != u"made-up-token"_s);
    QVERIFY(channel(u"made-up-token"_s).isEmpty());
}

void DevBackendPushChannelTest::messageOnATopicIsAcknowledged()
{
    auto client = socket();
    QVERIFY(client->open());
    const QString token = client->hello();
    // send() returns before the backend has applied the subscription, hence the polling check that
    // follows.
    client->send({ { "type", "subscribe" }, { "topic", "production-all" } });
    QTRY_COMPARE(subscriptions(token), QVariantMap({ { u"production-all"_s, true } }));

    const QJsonObject data { { "messageType", "BROADCAST_EXPLORE_APP" }, { "data", "{\"a\":1}" } };
    // One subscriber is connected, so the message is sent at once and nothing is queued.
    QCOMPARE(
        push({ { "topic", "production-all" }, { "data", data } }), QJsonObject({ { "sent", 1 }, { "queued", 0 } }));
    const QJsonObject frame = client->next();
    QCOMPARE(frame.value("type").toString(), u"message"_s);
    QCOMPARE(frame.value("topic").toString(), u"production-all"_s);
    QCOMPARE(frame.value("data").toObject(), data);
    // Each message carries a 36-character id, the length of a UUID in text form, and the client
    // echoes this id in its ack.
    QCOMPARE(frame.value("id").toString().size(), 36);
    // Once delivered but not yet acknowledged, the message still counts as queued.
    QCOMPARE(channel(token).value("queued").toInt(), 1);
    client->send({ { "type", "ack" }, { "id", frame.value("id") } });
    QTRY_COMPARE(channel(token).value("queued").toInt(), 0);

    // A message to the token itself carries no topic; after unsubscribing the topic reaches nobody.
    QCOMPARE(push({ { "token", token }, { "data", data } }), QJsonObject({ { "sent", 1 }, { "queued", 0 } }));
    const QJsonObject direct = client->next();
    QCOMPARE(direct.value("data").toObject(), data);
    QVERIFY(!direct.contains("topic"));
    client->send({ { "type", "unsubscribe" }, { "topic", "production-all" } });
    QTRY_VERIFY(subscriptions(token).isEmpty());
    // No subscriber is left, so the topic message is neither sent nor queued.
    QCOMPARE(
        push({ { "topic", "production-all" }, { "data", data } }), QJsonObject({ { "sent", 0 }, { "queued", 0 } }));
}

void DevBackendPushChannelTest::absentClientGetsQueuedMessagesOnce()
{
    auto client = socket();
    QVERIFY(client->open());
    const QString token = client->hello();
    client->send({ { "type", "subscribe" }, { "topic", "production-premium" } });
    QTRY_VERIFY(subscriptions(token).contains(u"production-premium"_s));
    // The client disconnects with its subscription still in place, so topic messages for this
    // token wait in its queue.
    client->close();
    QTRY_COMPARE(channel(token).value("connected").toBool(), false);

    for (int i = 1; i <= 3; ++i) {
        // Each push finds the subscriber absent, so the answer is sent 0, queued 1; the payload n
        // runs 1, 2, 3.
        QCOMPARE(push({ { "topic", "production-premium" }, { "data", QJsonObject { { "n", QString::number(i) } } } }),
            QJsonObject({ { "sent", 0 }, { "queued", 1 } }));
    }
    QCOMPARE(channel(token).value("queued").toInt(), 3);

    // Back: all three in order; only the first is acknowledged before the client goes again.
    QVERIFY(client->open());
    QCOMPARE(client->hello(token), token);
    // takeMessage returns the payload itself, while next() returns the whole frame, hence the
    // extra data lookup.
    QCOMPARE(client->takeMessage().value("n").toString(), u"1"_s);
    QCOMPARE(client->next().value("data").toObject().value("n").toString(), u"2"_s);
    QCOMPARE(client->next().value("data").toObject().value("n").toString(), u"3"_s);
    // The queue drops from 3 to 2, so only the message read with takeMessage was acknowledged; the
    // two read with next() stay queued.
    QTRY_COMPARE(channel(token).value("queued").toInt(), 2);
    client->close();

    // What was not acknowledged comes again, and nothing else.
    QVERIFY(client->open());
    QCOMPARE(client->hello(token), token);
    QCOMPARE(client->takeMessage().value("n").toString(), u"2"_s);
    QCOMPARE(client->takeMessage().value("n").toString(), u"3"_s);
    // Messages 2 and 3 came again and nothing more. Once they are read with takeMessage, the queue
    // reaches 0.
    QVERIFY(client->staysQuiet());
    QTRY_COMPARE(channel(token).value("queued").toInt(), 0);
    client->close();

    QVERIFY(client->open());
    QCOMPARE(client->hello(token), token);
    // On the third connection the queue is empty, so nothing is replayed.
    QVERIFY(client->staysQuiet());
}

void DevBackendPushChannelTest::queueKeepsTheNewestHundred()
{
    auto client = socket();
    QVERIFY(client->open());
    const QString token = client->hello();
    client->close();
    QTRY_COMPARE(channel(token).value("connected").toBool(), false);
    // 105 numbered messages are sent to the absent token.
    for (int i = 1; i <= 105; ++i)
        push({ { "token", token }, { "data", QJsonObject { { "n", QString::number(i) } } } });
    // The queue holds at most 100, so the five oldest, n = 1 to 5, were dropped.
    QCOMPARE(channel(token).value("queued").toInt(), 100);

    QVERIFY(client->open());
    QCOMPARE(client->hello(token), token);
    // Replay starts at 6, the oldest message kept, and runs in order up to 105.
    for (int i = 6; i <= 105; ++i)
        QCOMPARE(client->takeMessage().value("n").toString(), QString::number(i));
    QVERIFY(client->staysQuiet());
}

void DevBackendPushChannelTest::badFramesAreAnsweredWithAnError_data()
{
    // greetFirst says whether hello goes out before the bad frame. frame is the text to send, and
    // an empty one means a binary frame.
    QTest::addColumn<bool>("greetFirst");
    QTest::addColumn<QString>("frame");
    QTest::newRow("not JSON") << false << u"hello"_s;
    QTest::newRow("array") << false << u"[]"_s;
    QTest::newRow("no type") << false << u"{\"topic\":\"t\"}"_s;
    QTest::newRow("type not a text") << false << u"{\"type\":1}"_s;
    QTest::newRow("unknown type") << true << u"{\"type\":\"publish\",\"topic\":\"t\"}"_s;
    // Subscribing requires a hello first.
    QTest::newRow("subscribe before hello") << false << u"{\"type\":\"subscribe\",\"topic\":\"t\"}"_s;
    QTest::newRow("subscribe without topic") << true << u"{\"type\":\"subscribe\"}"_s;
    QTest::newRow("empty topic") << true << u"{\"type\":\"unsubscribe\",\"topic\":\"\"}"_s;
    // An id that is not text is treated like a missing one.
    QTest::newRow("ack without id") << true << u"{\"type\":\"ack\",\"id\":7}"_s;
    QTest::newRow("token not a text") << false << u"{\"type\":\"hello\",\"token\":5}"_s;
    // hello is accepted only once per connection.
    QTest::newRow("second hello") << true << u"{\"type\":\"hello\"}"_s;
    QTest::newRow("binary") << true << QString();
}

void DevBackendPushChannelTest::badFramesAreAnsweredWithAnError()
{
    QFETCH(bool, greetFirst);
    QFETCH(QString, frame);
    auto client = socket();
    QVERIFY(client->open());
    if (greetFirst)
        QVERIFY(!client->hello().isEmpty());
    // The "binary" row has an empty frame, so two raw bytes go out as a binary frame instead.
    if (frame.isEmpty())
        client->sendBinary("\x01\x02");
    else
        client->sendText(frame);
    const QJsonObject answer = client->next();
    QCOMPARE(answer.value("type").toString(), u"error"_s);
    QVERIFY(!answer.value("message").toString().isEmpty());
    // QJsonObject::keys() returns the keys sorted, so the answer holds exactly message and type
    // and nothing else.
    QCOMPARE(answer.keys(), QStringList({ u"message"_s, u"type"_s }));

    // The connection goes on.
    QVERIFY(client->isOpen());
    // Rows that sent the bad frame before hello greet now, which shows the error did not use up
    // the greeting.
    if (!greetFirst)
        QVERIFY(!client->hello().isEmpty());
    client->send({ { "type", "subscribe" }, { "topic", "after-error" } });
    // A valid subscribe gets no answer frame, unlike the bad frame before it.
    QVERIFY(client->staysQuiet(100));
}

void DevBackendPushChannelTest::groupTopicTakesEffectOnceAUserOfTheGroupRegisteredTheToken()
{
    const auto accounts = twoAccountsAndAChannel(u"group-topic"_s);
    QVERIFY(accounts.isValid());
    // The names bind to the members in declaration order, and client and token refer into
    // accounts.
    const auto& [parent, stranger, client, token] = accounts;
    client->send({ { "type", "subscribe" }, { "topic", parent.groupId } });
    client->send({ { "type", "subscribe" }, { "topic", "production-all" } });
    // No account has registered the token yet. So the group topic is recorded but inactive, while
    // production-all is active at once.
    QTRY_COMPARE(subscriptions(token), QVariantMap({ { parent.groupId, false }, { u"production-all"_s, true } }));
    const QJsonObject news { { "messageType", "BROADCAST_GROUP_CHANGE" } };
    // The inactive topic delivers to nobody.
    QCOMPARE(push({ { "topic", parent.groupId }, { "data", news } }), QJsonObject({ { "sent", 0 }, { "queued", 0 } }));

    // Another account registering the token does not open the group's topic.
    registerToken(stranger, token);
    // Registering the token for another account removes the group topic instead of activating it.
    QVERIFY(!subscriptions(token).contains(parent.groupId));
    client->send({ { "type", "subscribe" }, { "topic", parent.groupId } });
    QTRY_VERIFY(subscriptions(token).contains(parent.groupId));
    // Subscribing again records the topic, but it stays inactive, because the token now belongs to
    // the stranger's account.
    QCOMPARE(subscriptions(token).value(parent.groupId).toBool(), false);

    registerToken(parent, token);
    // As soon as the group's own account registers the token, the topic turns active, with no
    // polling needed.
    QCOMPARE(subscriptions(token).value(parent.groupId).toBool(), true);
    QCOMPARE(push({ { "topic", parent.groupId }, { "data", news } }), QJsonObject({ { "sent", 1 }, { "queued", 0 } }));
    QJsonObject frame;
    // takeMessage also fills frame, whose topic names the group.
    QCOMPARE(client->takeMessage(&frame), news);
    QCOMPARE(frame.value("topic").toString(), parent.groupId);
}

void DevBackendPushChannelTest::registeringForAnotherAccountDropsTheOldGroupTopics()
{
    const auto accounts = twoAccountsAndAChannel(u"moving-token"_s);
    QVERIFY(accounts.isValid());
    const auto& [first, second, client, token] = accounts;
    // The token now belongs to the first account, so that account's group topic will be active.
    registerToken(first, token);
    const QString subject = m_backend.createSubject(first, u"Kuba"_s);
    // Also subscribes the token to the subject's notifications, which the move to the second
    // account must remove.
    QCOMPARE(m_backend.http()
                 .post(m_backend.api(u"notifications/subject_subscribe"_s),
                     BackendFixture::json({ { "fcmToken", token }, { "subjectUUID", subject } }),
                     TestHttpClient::bearer(first.accessToken))
                 .status,
        200);
    client->send({ { "type", "subscribe" }, { "topic", first.groupId } });
    client->send({ { "type", "subscribe" }, { "topic", "production-all" } });
    QTRY_COMPARE(subscriptions(token), QVariantMap({ { first.groupId, true }, { u"production-all"_s, true } }));

    // Signed in to the other account on the same installation: the first account's topic and subject
    // go, the shared topic stays.
    registerToken(second, token);
    // Read without polling, because the change is complete once registerToken returns.
    QCOMPARE(subscriptions(token), QVariantMap({ { u"production-all"_s, true } }));
    const auto listing = m_backend.http().get(m_backend.control(u"push_registrations"_s)).json().object();
    int registrations = 0;
    // Counts every pushTokens entry for this token: exactly one may exist, and it must name the
    // second account.
    for (const auto& entry : listing.value("pushTokens").toArray()) {
        if (entry.toObject().value("fcmToken").toString() == token) {
            ++registrations;
            QCOMPARE(entry.toObject().value("userUUID").toString(), second.userId);
        }
    }
    QCOMPARE(registrations, 1);
    // No subject subscription for the token remains.
    for (const auto& entry : listing.value("subjectSubscriptions").toArray())
        QVERIFY(entry.toObject().value("fcmToken").toString() != token);
    client->send({ { "type", "subscribe" }, { "topic", second.groupId } });
    // The second account's group topic becomes active, because the token is now registered to that
    // account.
    QTRY_COMPARE(subscriptions(token).value(second.groupId).toBool(), true);

    const QJsonObject news { { "messageType", "BROADCAST_SUBJECT_CHANGE" } };
    // The old group topic reaches nobody, while the new one reaches the client, and nothing else
    // arrives after it.
    QCOMPARE(push({ { "topic", first.groupId }, { "data", news } }), QJsonObject({ { "sent", 0 }, { "queued", 0 } }));
    QCOMPARE(push({ { "topic", second.groupId }, { "data", news } }), QJsonObject({ { "sent", 1 }, { "queued", 0 } }));
    QCOMPARE(client->takeMessage(), news);
    QVERIFY(client->staysQuiet());
}

void DevBackendPushChannelTest::channelSurvivesARestart()
{
    // The data directory and the certificate authority outlive both backends. So the second
    // backend starts on the data the first one left, with the same certificates.
    QTemporaryDir data;
    TestCertificateAuthority certificates;
    QVERIFY(certificates.generate());
    DevBackendProcess::Options options;
    options.dataDir = data.path();
    options.certificates = &certificates;
    QString token;
    const QJsonObject news { { "messageType", "BROADCAST_EXPLORE_APP" } };
    {
        // Scoped so that the first backend is destroyed before the second one starts.
        BackendFixture first(options);
        QString error;
        QVERIFY2(first.start(&error), qPrintable(error));
        PushSocket client(first.process().pushUrl(), first.process().sslConfiguration());
        QVERIFY(client.open());
        token = client.hello();
        client.send({ { "type", "subscribe" }, { "topic", "production-all" } });
        // The client closes before the push, so the message can only be queued.
        client.close();
        QCOMPARE(first.http()
                     .post(first.control(u"push"_s),
                         BackendFixture::json({ { "topic", "production-all" }, { "data", news } }))
                     .json()
                     .object(),
            QJsonObject({ { "sent", 0 }, { "queued", 1 } }));
        // The stop must succeed before the second backend starts on the same data directory.
        QVERIFY(first.process().stop());
    }

    // Token, topic and the waiting message are all still there.
    BackendFixture second(options);
    QString error;
    QVERIFY2(second.start(&error), qPrintable(error));
    PushSocket client(second.process().pushUrl(), second.process().sslConfiguration());
    QVERIFY(client.open());
    // The token issued by the first process is still recognised after the restart.
    QCOMPARE(client.hello(token), token);
    // The message queued before the restart is delivered first.
    QCOMPARE(client.takeMessage(), news);
    // The subscription survived too: a new topic message is sent straight to the connected client.
    QCOMPARE(
        second.http()
            .post(second.control(u"push"_s), BackendFixture::json({ { "topic", "production-all" }, { "data", news } }))
            .json()
            .object(),
        QJsonObject({ { "sent", 1 }, { "queued", 0 } }));
    QCOMPARE(client.takeMessage(), news);
    // Stopping with a client connected is a clean stop too.
    QVERIFY(second.process().stop());
}

void DevBackendPushChannelTest::plainHttpStaysOnTheSamePort()
{
    auto client = socket();
    QVERIFY(client->open());
    QVERIFY(!client->hello().isEmpty());
    // Requests next to the channel, also for paths that only begin like it, are HTTP as before.
    auto& http = m_backend.http();
    // A path resolved from the server root that does not belong to the channel gets the ordinary
    // 404 with 404.
    QCOMPARE(BackendFixture::errorOf(http.get(m_backend.process().baseUrl().resolved(QUrl(u"pushy"_s)))),
        BackendFixture::expectedError(404, 404));
    // API requests are answered normally while the channel is open.
    QCOMPARE(http.get(m_backend.api(u"settings"_s), m_backend.key()).status, 200);
    // Neither request disturbed the open channel.
    QVERIFY(client->isOpen());
}

void DevBackendPushChannelTest::pushCallRefusals_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");
    // Each row pairs a test-control push body with the error text expected for it. A malformed
    // target or data gives 400 with 17; a token the backend never issued gives 404 with 404.
    QTest::newRow("neither token nor topic") << QByteArray(R"({"data":{}})") << BackendFixture::expectedError(400, 17);
    QTest::newRow("both") << QByteArray(R"({"token":"a","topic":"b","data":{}})")
                          << BackendFixture::expectedError(400, 17);
    QTest::newRow("data not an object") << QByteArray(R"({"topic":"b","data":"x"})")
                                        << BackendFixture::expectedError(400, 17);
    QTest::newRow("token never issued") << QByteArray(R"({"token":"unknown","data":{}})")
                                        << BackendFixture::expectedError(404, 404);
}

void DevBackendPushChannelTest::pushCallRefusals()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    // No socket is involved here; only the push route's checks of its body are exercised.
    QCOMPARE(BackendFixture::errorOf(m_backend.http().post(m_backend.control(u"push"_s), body)), expected);
}

QTEST_GUILESS_MAIN(DevBackendPushChannelTest)
#include "DevBackendPushChannelTest.moc"
