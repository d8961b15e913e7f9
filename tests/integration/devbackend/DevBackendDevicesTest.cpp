/*
 * Checks a running development backend over HTTP for device renaming and removal, the stored
 * settings record, and push-notification registrations. initTestCase starts the fixture and signs
 * up one shared account, and later slots reuse its session; several slots sign up further accounts
 * so that requests across accounts can be checked. Requests to api paths carry either a bearer
 * token or the fixture's key, while control paths are read and written with neither, to set or
 * inspect backend state directly. QtTest runs the private slots in declaration order, so
 * settingsAreValidatedBeforeUse compares against whatever settings the slot before it stored.
 */
#include "BackendFixture.h"

#include <QJsonArray>
#include <QTest>

using namespace Qt::StringLiterals;

// The account's devices, server settings and push registrations.
class DevBackendDevicesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void renameOnlyOwnDevices();
    void deleteTakesTheDeviceOutOfTheGroup_data();
    void deleteTakesTheDeviceOutOfTheGroup();
    void settingsAnswerTheConfiguredBroker();
    void settingsAreValidatedBeforeUse();
    void pushRegistrations();
    void subscriptionsStayWithinTheAccount();

private:
    // Reads the group's device list with the session's own token and collects each device's uuid
    // in reply order; a reply without a devices array yields an empty list.
    QStringList groupDeviceIds(const BackendFixture::Session& session);

    BackendFixture m_backend;
    // Account created once in initTestCase; renameOnlyOwnDevices and
    // subscriptionsStayWithinTheAccount act on it.
    BackendFixture::Session m_session;
};

void DevBackendDevicesTest::initTestCase()
{
    QString error;
    // Every later slot needs the backend, so a start failure aborts initTestCase with the
    // fixture's message and QtTest skips the remaining slots.
    QVERIFY2(m_backend.start(&error), qPrintable(error));
    m_session = m_backend.signUp(u"devices@example.com"_s);
    QVERIFY(m_session.isValid());
}

QStringList DevBackendDevicesTest::groupDeviceIds(const BackendFixture::Session& session)
{
    const auto reply = m_backend.http().get(
        m_backend.api(u"groups/%1/devices"_s.arg(session.groupId)), TestHttpClient::bearer(session.accessToken));
    QStringList ids;
    for (const auto& device : reply.json().object().value("devices").toArray())
        ids.append(device.toObject().value("uuid").toString());
    return ids;
}

void DevBackendDevicesTest::renameOnlyOwnDevices()
{
    auto& http = m_backend.http();
    const auto auth = TestHttpClient::bearer(m_session.accessToken);
    // Renames the session's own device, authorized by that session's token.
    QCOMPARE(http.put(m_backend.api(u"devices/"_s + m_session.deviceId),
                     BackendFixture::json({ { "name", "Study Mac" } }), auth)
                 .status,
        200);
    const auto list = http.get(m_backend.api(u"groups/%1/devices"_s.arg(m_session.groupId)), auth);
    // The list body must hold the devices key and nothing else beside it.
    QCOMPARE(BackendFixture::keyOrder(list.body), QStringList({ u"devices"_s }));
    // A fresh account has a single device, so the first entry is the one just renamed.
    QCOMPARE(
        list.json().object().value("devices").toArray().first().toObject().value("name").toString(), u"Study Mac"_s);

    // A second account whose device the first session must not be able to touch.
    const auto stranger = m_backend.signUp(u"device-stranger@example.com"_s);
    const auto foreign = http.put(
        m_backend.api(u"devices/"_s + stranger.deviceId), BackendFixture::json({ { "name", "Mine now" } }), auth);
    // Another account's device answers 404 with code 1, the same as the unknown-device row of the
    // removal test.
    QCOMPARE(BackendFixture::errorOf(foreign), BackendFixture::expectedError(404, 1));
    // Read with the stranger's own token to show the refused rename changed nothing: the device
    // still has the name it got at sign-up.
    const auto strangersList = http.get(
        m_backend.api(u"groups/%1/devices"_s.arg(stranger.groupId)), TestHttpClient::bearer(stranger.accessToken));
    QCOMPARE(strangersList.json().object().value("devices").toArray().first().toObject().value("name").toString(),
        u"Parent Mac"_s);
}

void DevBackendDevicesTest::deleteTakesTheDeviceOutOfTheGroup_data()
{
    // Columns "device" and "group" take either "own", which the test swaps for the account's own
    // id, or a fixed uuid the account does not own.
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("errorCode");

    QTest::newRow("unknown device") << u"00000000-0000-4000-8000-000000000000"_s << u"own"_s << 404 << 1;
    QTest::newRow("other group") << u"own"_s << u"00000000-0000-4000-8000-000000000000"_s << 404 << 23;
    // This row must stay last: it removes the device, and the rows before it check that the device
    // is still in the group.
    QTest::newRow("own device of own group") << u"own"_s << u"own"_s << 200 << 0;
}

void DevBackendDevicesTest::deleteTakesTheDeviceOutOfTheGroup()
{
    QFETCH(QString, device);
    QFETCH(QString, group);
    QFETCH(int, status);
    QFETCH(int, errorCode);
    // Static, so all rows share one account and signUp runs only on the first row; together with
    // the row order, the refused rows see the device still present.
    static const auto account = m_backend.signUp(u"removal@example.com"_s);
    QVERIFY(account.isValid());
    const QString deviceId = device == u"own" ? account.deviceId : device;
    const QString groupId = group == u"own" ? account.groupId : group;
    // Authorized with the fixture key rather than the account's token; the path takes the device
    // id first, then the group id.
    const auto reply
        = m_backend.http().remove(m_backend.api(u"devices/%1/%2"_s.arg(deviceId, groupId)), {}, m_backend.key());
    if (status != 200) {
        QCOMPARE(BackendFixture::errorOf(reply), BackendFixture::expectedError(status, errorCode));
        // A refused removal must leave the group's membership exactly as it was: the one own
        // device.
        QCOMPARE(groupDeviceIds(account), QStringList { account.deviceId });
        return;
    }
    QCOMPARE(reply.status, 200);
    // The device's sessions end with its membership.
    const auto afterwards
        = m_backend.http().get(m_backend.api(u"users/user"_s), TestHttpClient::bearer(account.accessToken));
    // After removal, the account's earlier access token is rejected with 401, code 12.
    QCOMPARE(BackendFixture::errorOf(afterwards), BackendFixture::expectedError(401, 12));
    // A fresh login with the removed device's uuid must still succeed, so removal ends the
    // sessions without deleting the account.
    const auto login = m_backend.http().post(m_backend.api(u"users/login"_s),
        BackendFixture::json({ { "deviceUUID", account.deviceId }, { "username", "removal@example.com" },
            { "password", "secret-123" } }),
        m_backend.key());
    QCOMPARE(login.status, 200);
}

void DevBackendDevicesTest::settingsAnswerTheConfiguredBroker()
{
    auto& http = m_backend.http();
    // Before any settings are stored, the reply holds only an mqttServer block with these default
    // values.
    const auto defaults = http.get(m_backend.api(u"settings"_s), m_backend.key());
    QCOMPARE(defaults.status, 200);
    QCOMPARE(defaults.body,
        QByteArray(R"({"mqttServer":{"hostname":"localhost","port":1883,"sslPort":8883,"user":"wimsy"}})"));

    // Keys in any order come back in the record's order.
    const QByteArray settings = R"({"turnServers":[{"user":"t","port":3478,"hostname":"turn.local","password":"tp"}],)"
                                R"("stunServers":[{"port":3478,"hostname":"stun.local","user":""}],)"
                                R"("mqttServer":{"wssPort":8884,"user":"station","sslPort":18883,"port":11883,)"
                                R"("password":"broker-pass","hostname":"127.0.0.1","wssPath":"/mqtt"}})";
    // Stored through the control path, which takes no authorization.
    QCOMPARE(http.put(m_backend.control(u"settings"_s), settings).status, 200);
    // In this expected reply the keys are in alphabetical order at every level, e.g. hostname,
    // password, port, sslPort, user, wssPath, wssPort.
    QCOMPARE(http.get(m_backend.api(u"settings"_s), m_backend.key()).body,
        QByteArray(R"({"mqttServer":{"hostname":"127.0.0.1","password":"broker-pass","port":11883,"sslPort":18883,)"
                   R"("user":"station","wssPath":"/mqtt","wssPort":8884},)"
                   R"("stunServers":[{"hostname":"stun.local","port":3478,"user":""}],)"
                   R"("turnServers":[{"hostname":"turn.local","password":"tp","port":3478,"user":"t"}]})"));
}

void DevBackendDevicesTest::settingsAreValidatedBeforeUse()
{
    auto& http = m_backend.http();
    // Snapshot of the settings the previous slot left, since slots run in order.
    const QByteArray before = http.get(m_backend.api(u"settings"_s), m_backend.key()).body;
    // Each body breaks the shape differently: mqttServer without a hostname, a port given as a
    // string, stunServers as an object instead of an array, and a top-level array; each must be
    // refused with 400, code 17.
    for (const QByteArray& invalid : { QByteArray(R"({"mqttServer":{"port":1,"user":"u"}})"),
             QByteArray(R"({"mqttServer":{"hostname":"h","port":"1","user":"u"}})"),
             QByteArray(R"({"stunServers":{"hostname":"h","port":1,"user":"u"}})"), QByteArray("[]") }) {
        QCOMPARE(BackendFixture::errorOf(http.put(m_backend.control(u"settings"_s), invalid)),
            BackendFixture::expectedError(400, 17));
    }
    // No refused body may change the stored settings, not even in part.
    QCOMPARE(http.get(m_backend.api(u"settings"_s), m_backend.key()).body, before);
}

void DevBackendDevicesTest::pushRegistrations()
{
    auto& http = m_backend.http();
    // A fresh account, so its registrations can be picked out of the shared control listing by its
    // user uuid.
    const auto session = m_backend.signUp(u"push@example.com"_s);
    const auto auth = TestHttpClient::bearer(session.accessToken);
    const QString subject = m_backend.createSubject(session, u"Lena"_s);
    QVERIFY(!subject.isEmpty());

    QCOMPARE(
        http.put(m_backend.api(u"notifications/update"_s), BackendFixture::json({ { "fcmToken", "push-1" } }), auth)
            .status,
        200);
    // The second update replaces the first token: below, only push-2 is left for this user, in a
    // single entry for the device.
    QCOMPARE(
        http.put(m_backend.api(u"notifications/update"_s), BackendFixture::json({ { "fcmToken", "push-2" } }), auth)
            .status,
        200);
    QCOMPARE(http.post(m_backend.api(u"notifications/subject_subscribe"_s),
                     BackendFixture::json({ { "fcmToken", "push-2" }, { "subjectUUID", subject } }), auth)
                 .status,
        200);
    QCOMPARE(http.post(m_backend.api(u"notifications/subscribe_group_broadcast"_s),
                     BackendFixture::json({ { "fcmToken", "push-2" },
                         { "groupBroadcastTopics",
                             QJsonArray { session.groupId, "production-all", "production-premium" } } }),
                     auth)
                 .status,
        200);

    QJsonObject registrations = http.get(m_backend.control(u"push_registrations"_s)).json().object();
    QJsonArray tokens;
    // The control listing holds the registrations of every account, so only this user's entries
    // are kept.
    for (const auto& entry : registrations.value("pushTokens").toArray()) {
        if (entry.toObject().value("userUUID") == session.userId)
            tokens.append(entry);
    }
    QCOMPARE(tokens,
        QJsonArray({ QJsonObject {
            { "deviceUUID", session.deviceId }, { "userUUID", session.userId }, { "fcmToken", "push-2" } } }));
    // contains compares whole objects, so the entry must have exactly these four keys and values.
    QVERIFY(registrations.value("subjectSubscriptions")
                .toArray()
                .contains(QJsonObject { { "deviceUUID", session.deviceId }, { "subjectUUID", subject },
                    { "userUUID", session.userId }, { "fcmToken", "push-2" } }));
    int topics = 0;
    for (const auto& entry : registrations.value("broadcastSubscriptions").toArray())
        topics += entry.toObject().value("userUUID") == session.userId ? 1 : 0;
    // One broadcast entry per topic: the group's id plus the two production topics.
    QCOMPARE(topics, 3);

    // Unsubscribing from a subject takes the subject uuid in the path and an empty body.
    QCOMPARE(http.post(m_backend.api(u"notifications/subject_unsubscribe/"_s + subject), {}, auth).status, 200);
    QCOMPARE(http.post(m_backend.api(u"notifications/unsubscribe_group_broadcast"_s),
                     BackendFixture::json(
                         { { "fcmToken", "push-2" }, { "groupBroadcastTopics", QJsonArray { "production-all" } } }),
                     auth)
                 .status,
        200);
    registrations = http.get(m_backend.control(u"push_registrations"_s)).json().object();
    for (const auto& entry : registrations.value("subjectSubscriptions").toArray())
        QVERIFY(entry.toObject().value("subjectUUID") != subject);
    topics = 0;
    for (const auto& entry : registrations.value("broadcastSubscriptions").toArray())
        topics += entry.toObject().value("userUUID") == session.userId ? 1 : 0;
    // Removing production-all leaves the other two topics: 3 − 1 = 2.
    QCOMPARE(topics, 2);
}

void DevBackendDevicesTest::subscriptionsStayWithinTheAccount()
{
    auto& http = m_backend.http();
    const auto stranger = m_backend.signUp(u"eavesdropper@example.com"_s);
    const auto auth = TestHttpClient::bearer(stranger.accessToken);
    // The subject belongs to the shared account, not to the stranger who tries to subscribe to it.
    const QString subject = m_backend.createSubject(m_session, u"Private"_s);
    QCOMPARE(BackendFixture::errorOf(http.post(m_backend.api(u"notifications/subject_subscribe"_s),
                 BackendFixture::json({ { "fcmToken", "spy" }, { "subjectUUID", subject } }), auth)),
        BackendFixture::expectedError(404, 20));
    // production-all alone was accepted in pushRegistrations, but paired with the first account's
    // group id the request is refused as a whole with 404, code 3.
    QCOMPARE(BackendFixture::errorOf(http.post(m_backend.api(u"notifications/subscribe_group_broadcast"_s),
                 BackendFixture::json({ { "fcmToken", "spy" },
                     { "groupBroadcastTopics", QJsonArray { "production-all", m_session.groupId } } }),
                 auth)),
        BackendFixture::expectedError(404, 3));
    // The refused request kept none of its topics.
    for (const auto& entry :
        http.get(m_backend.control(u"push_registrations"_s)).json().object().value("broadcastSubscriptions").toArray())
        QVERIFY(entry.toObject().value("fcmToken") != u"spy"_s);
}

QTEST_GUILESS_MAIN(DevBackendDevicesTest)
#include "DevBackendDevicesTest.moc"
