/*
 * Checks pairing codes on a development backend: a device of an account generates a five-digit
 * code with the backend key, and a new device that consumes the code joins that account. produce
 * and consume wrap the two calls. produce returns an empty string on any status other than 200, so
 * callers verify its result before use. The shared backend starts with a limit of 3 failures per
 * device and a high limit across devices, which keeps bruteForceIsStopped short.
 * guessingFromManyDevicesIsStoppedToo starts its own backend with the settings reversed. Every
 * other test uses the one producer account from initTestCase.
 */
#include "BackendFixture.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

// Pairing codes: produced by a device of an account, consumed by a new device, expired, deleted, and
// not guessable by trying codes one after another.
class DevBackendPairingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void produceAndConsumeJoinsTheAccount();
    void codesAreUniqueAmongLiveCodes();
    void expiredCodeIsRefused();
    void deletedCodeIsGone();
    void producerMustBelongToTheGroup_data();
    void producerMustBelongToTheGroup();
    void deviceWithoutAccountStartsAnAnonymousOne();
    void bruteForceIsStopped();
    void guessingFromManyDevicesIsStoppedToo();

private:
    // Asks the backend for a code for the producer's device and group; returns an empty string
    // when the answer is not 200.
    QString produce(const BackendFixture::Session& producer);
    // Submits the code on behalf of deviceId, authenticated with the backend key, and returns the
    // reply unchecked.
    TestHttpClient::Reply consume(const QString& deviceId, const QString& code);

    static DevBackendProcess::Options options();

    // options() is static, so it can build the arguments before the fixture member is constructed.
    BackendFixture m_backend { options() };
    BackendFixture::Session m_producer;
};

DevBackendProcess::Options DevBackendPairingTest::options()
{
    // A low failure limit keeps the brute-force test short; the limit of all devices together is out of
    // the way.
    DevBackendProcess::Options options;
    // A device is blocked after 3 failed guesses. The limit of 1000 per minute across devices
    // keeps the shared limit from interfering with the per-device test.
    options.extraArguments = { u"--pairing-max-failures"_s, u"3"_s, u"--pairing-max-failures-per-minute"_s, u"1000"_s };
    return options;
}

void DevBackendPairingTest::initTestCase()
{
    QString error;
    QVERIFY2(m_backend.start(&error), qPrintable(error));
    m_producer = m_backend.signUp(u"parent@example.com"_s);
    QVERIFY(m_producer.isValid());
}

QString DevBackendPairingTest::produce(const BackendFixture::Session& producer)
{
    const auto reply = m_backend.http().post(m_backend.api(u"pairing_codes/generate"_s),
        BackendFixture::json({ { "deviceUUID", producer.deviceId }, { "groupUUID", producer.groupId } }),
        m_backend.key());
    // Any refusal collapses to an empty code, which callers check with QVERIFY.
    if (reply.status != 200)
        return {};
    return reply.json().object().value("code").toString();
}

TestHttpClient::Reply DevBackendPairingTest::consume(const QString& deviceId, const QString& code)
{
    return m_backend.http().post(m_backend.api(u"pairing_codes/consume"_s),
        BackendFixture::json({ { "deviceUUID", deviceId }, { "code", code } }), m_backend.key());
}

void DevBackendPairingTest::produceAndConsumeJoinsTheAccount()
{
    auto& http = m_backend.http();
    const auto produced = http.post(m_backend.api(u"pairing_codes/generate"_s),
        BackendFixture::json({ { "deviceUUID", m_producer.deviceId }, { "groupUUID", m_producer.groupId } }),
        m_backend.key());
    QCOMPARE(produced.status, 200);
    // The answer's keys come in the order code, then user.
    QCOMPARE(BackendFixture::keyOrder(produced.body), QStringList({ u"code"_s, u"user"_s }));
    const QString code = produced.json().object().value("code").toString();
    // The code must be exactly five digits, so anything from 00000 to 99999.
    QVERIFY2(QRegularExpression(u"^[0-9]{5}$"_s).match(code).hasMatch(), qPrintable(code));
    // The producer gets the account with a session of its own, valid at once.
    const auto producerUser
        = BackendFixture::sessionFrom(produced.json().object().value("user").toObject(), m_producer.deviceId);
    QCOMPARE(producerUser.userId, m_producer.userId);
    // Generating a code hands out a new access token, different from the sign-up one, and the next
    // line shows it works at once.
    QVERIFY(producerUser.accessToken != m_producer.accessToken);
    QCOMPARE(http.get(m_backend.api(u"users/user"_s), TestHttpClient::bearer(producerUser.accessToken)).status, 200);

    // A freshly registered device that belongs to no account.
    const QString newcomer = m_backend.registerDevice(u"Living room Mac"_s);
    const auto consumed = consume(newcomer, code);
    QCOMPARE(consumed.status, 200);
    // The consume answer repeats the code that was used.
    QCOMPARE(consumed.json().object().value("code").toString(), code);
    const auto consumer = BackendFixture::sessionFrom(consumed.json().object().value("user").toObject(), newcomer);
    QCOMPARE(consumer.userId, m_producer.userId);
    QCOMPARE(consumer.groupId, m_producer.groupId);
    // The user object in the consume answer has nine keys.
    QCOMPARE(
        BackendFixture::keyOrder(QJsonDocument(consumed.json().object().value("user").toObject()).toJson()).size(), 9);

    // The new device is now one of the account's devices and signed in.
    const QJsonArray devices = http.get(m_backend.api(u"groups/%1/devices"_s.arg(m_producer.groupId)),
                                       TestHttpClient::bearer(consumer.accessToken))
                                   .json()
                                   .object()
                                   .value("devices")
                                   .toArray();
    // Collects the uuid of each device listed for the producer's group. The listing is read with
    // the consumer's token, which also shows the consumer is signed in.
    QStringList ids;
    for (const auto& device : devices)
        ids.append(device.toObject().value("uuid").toString());
    QVERIFY(ids.contains(newcomer));
    QVERIFY(ids.contains(m_producer.deviceId));
}

void DevBackendPairingTest::codesAreUniqueAmongLiveCodes()
{
    QSet<QString> codes;
    // 30 codes from one producer, none of them consumed, so all are live together and no two may
    // be equal.
    for (int i = 0; i < 30; ++i) {
        const QString code = produce(m_producer);
        QVERIFY(!code.isEmpty());
        QVERIFY2(!codes.contains(code), qPrintable(code));
        codes.insert(code);
    }
}

void DevBackendPairingTest::expiredCodeIsRefused()
{
    const QString code = produce(m_producer);
    QVERIFY(!code.isEmpty());
    // The test-control route ends the code's lifetime at once instead of waiting for it to expire.
    QCOMPARE(m_backend.http().post(m_backend.control(u"pairing_codes/%1/expire"_s.arg(code)), "{}").status, 200);
    const QString newcomer = m_backend.registerDevice();
    // An expired code gives 400 with error code 22.
    QCOMPARE(BackendFixture::errorOf(consume(newcomer, code)), BackendFixture::expectedError(400, 22));
    // The device did not join the account.
    const QJsonArray devices = m_backend.http()
                                   .get(m_backend.api(u"groups/%1/devices"_s.arg(m_producer.groupId)),
                                       TestHttpClient::bearer(m_producer.accessToken))
                                   .json()
                                   .object()
                                   .value("devices")
                                   .toArray();
    // Checks every listed device, so the newcomer appears nowhere in the account.
    for (const auto& device : devices)
        QVERIFY(device.toObject().value("uuid").toString() != newcomer);
}

void DevBackendPairingTest::deletedCodeIsGone()
{
    auto& http = m_backend.http();
    const QString code = produce(m_producer);
    QVERIFY(!code.isEmpty());
    // The code goes in the query string as pairingCode.
    QUrl remove = m_backend.api(u"pairing_codes"_s);
    remove.setQuery(u"pairingCode="_s + code);

    // Another account cannot delete it.
    const auto stranger = m_backend.signUp(u"stranger@example.com"_s);
    // Another account's delete gets the same 404 with 21 that a code no longer present gets below.
    // The producer's delete that follows succeeds, so the code was still there.
    QCOMPARE(BackendFixture::errorOf(http.remove(remove, {}, TestHttpClient::bearer(stranger.accessToken))),
        BackendFixture::expectedError(404, 21));

    // After the owner's delete, both consuming the code and deleting it again give 404 with 21.
    QCOMPARE(http.remove(remove, {}, TestHttpClient::bearer(m_producer.accessToken)).status, 200);
    QCOMPARE(
        BackendFixture::errorOf(consume(m_backend.registerDevice(), code)), BackendFixture::expectedError(404, 21));
    QCOMPARE(BackendFixture::errorOf(http.remove(remove, {}, TestHttpClient::bearer(m_producer.accessToken))),
        BackendFixture::expectedError(404, 21));
}

void DevBackendPairingTest::producerMustBelongToTheGroup_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("errorCode");

    // Rows name the device and group sent to generate: "producer" and "stranger" are replaced by
    // that account's ids, and any other text is sent as written. A real device of another account
    // gives error code 23, which differs from the codes for an unknown device or group.
    QTest::newRow("unknown device") << u"00000000-0000-4000-8000-000000000000"_s << u"producer"_s << 404 << 1;
    QTest::newRow("unknown group") << u"producer"_s << u"00000000-0000-4000-8000-000000000000"_s << 404 << 3;
    QTest::newRow("device of another account") << u"stranger"_s << u"producer"_s << 404 << 23;
}

void DevBackendPairingTest::producerMustBelongToTheGroup()
{
    QFETCH(QString, device);
    QFETCH(QString, group);
    QFETCH(int, status);
    QFETCH(int, errorCode);
    // Because the variable is static, signUp runs only on the first row; the other two rows reuse
    // the same account.
    static const auto stranger = m_backend.signUp(u"other-parent@example.com"_s);
    QVERIFY(stranger.isValid());
    // Maps "producer" to producerValue and "stranger" to strangerValue, and returns any other text
    // unchanged; for example, ("producer", p, s) gives p.
    auto resolve = [&](const QString& name, const QString& producerValue, const QString& strangerValue) {
        return name == u"producer" ? producerValue : name == u"stranger" ? strangerValue : name;
    };
    const auto reply = m_backend.http().post(m_backend.api(u"pairing_codes/generate"_s),
        BackendFixture::json({ { "deviceUUID", resolve(device, m_producer.deviceId, stranger.deviceId) },
            { "groupUUID", resolve(group, m_producer.groupId, stranger.groupId) } }),
        m_backend.key());
    QCOMPARE(BackendFixture::errorOf(reply), BackendFixture::expectedError(status, errorCode));
}

void DevBackendPairingTest::deviceWithoutAccountStartsAnAnonymousOne()
{
    const QString camera = m_backend.registerDevice(u"Nursery phone"_s);
    // No groupUUID is sent, because the device belongs to no account yet.
    const auto produced = m_backend.http().post(m_backend.api(u"pairing_codes/generate"_s),
        BackendFixture::json({ { "deviceUUID", camera } }), m_backend.key());
    QCOMPARE(produced.status, 200);
    const QJsonObject user = produced.json().object().value("user").toObject();
    // The backend creates an anonymous account, whose email ends with the anonymous domain checked
    // here.
    QVERIFY(user.value("email").toString().endsWith(u"@anonymous.wimsy-lite.invalid"_s));

    const QString station = m_backend.registerDevice();
    const auto consumed = consume(station, produced.json().object().value("code").toString());
    QCOMPARE(consumed.status, 200);
    // The consuming device ends up in the anonymous account's group.
    QCOMPARE(consumed.json().object().value("user").toObject().value("groupUUID"), user.value("groupUUID"));
}

void DevBackendPairingTest::bruteForceIsStopped()
{
    const QString code = produce(m_producer);
    QVERIFY(!code.isEmpty());
    const QString guesser = m_backend.registerDevice(u"Guesser"_s);
    QString wrong = code;
    // Only the first digit changes, by adding 1 mod 10, so the guess always differs from the live
    // code: "49301" becomes "59301", and "90000" becomes "00000".
    wrong[0] = QChar(u'0' + (wrong[0].digitValue() + 1) % 10);
    // With --pairing-max-failures 3: three wrong guesses are answered as such, then the device is blocked.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(BackendFixture::errorOf(consume(guesser, wrong)), BackendFixture::expectedError(404, 21));
    // The fourth wrong guess from the same device is answered with 429.
    const auto blocked = consume(guesser, wrong);
    QCOMPARE(blocked.status, 429);
    QCOMPARE(blocked.json().object().value("status").toInt(), 429);
    QVERIFY(blocked.json().object().contains("errorCode"));
    // Even the right code is refused while blocked, or guessing would go on until it hits.
    QCOMPARE(consume(guesser, code).status, 429);

    // Another device is not affected.
    QCOMPARE(consume(m_backend.registerDevice(u"Honest"_s), code).status, 200);
}

void DevBackendPairingTest::guessingFromManyDevicesIsStoppedToo()
{
    // Registering device after device must not buy fresh attempts: all devices together have a limit.
    DevBackendProcess::Options options;
    // The limits are reversed here. Each attempt uses a new device, so the limit of 100 per device
    // is never reached, and only the limit of 4 per minute across devices can stop the guessing.
    options.extraArguments = { u"--pairing-max-failures"_s, u"100"_s, u"--pairing-max-failures-per-minute"_s, u"4"_s };
    // This test has a backend of its own, so these settings and the failures counted here stay
    // apart from the shared backend.
    BackendFixture backend(options);
    QString error;
    QVERIFY2(backend.start(&error), qPrintable(error));
    const auto producer = backend.signUp(u"many@example.com"_s);
    QVERIFY(producer.isValid());
    const auto produced = backend.http().post(backend.api(u"pairing_codes/generate"_s),
        BackendFixture::json({ { "deviceUUID", producer.deviceId }, { "groupUUID", producer.groupId } }),
        backend.key());
    const QString code = produced.json().object().value("code").toString();
    QVERIFY(!code.isEmpty());
    QString wrong = code;
    // Here the last digit is changed, in the same way: "49301" becomes "49302".
    wrong[4] = QChar(u'0' + (wrong[4].digitValue() + 1) % 10);
    // Every call registers a new device, so no single device ever collects more than one failure.
    auto attempt = [&](const QString& guess) {
        return backend.http()
            .post(backend.api(u"pairing_codes/consume"_s),
                BackendFixture::json({ { "deviceUUID", backend.registerDevice() }, { "code", guess } }), backend.key())
            .status;
    };
    // Four failures are allowed across all devices. The fifth attempt gets 429, and so does the
    // correct code after it.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(attempt(wrong), 404);
    QCOMPARE(attempt(wrong), 429);
    QCOMPARE(attempt(code), 429);
}

QTEST_GUILESS_MAIN(DevBackendPairingTest)
#include "DevBackendPairingTest.moc"
