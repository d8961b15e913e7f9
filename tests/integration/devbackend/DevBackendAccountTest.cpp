/*
 * Drives a development backend through account and session flows over HTTPS and checks each
 * answer's status, error code, JSON values and exact key order. One BackendFixture, started in
 * initTestCase, serves every slot, so devices, accounts and sessions made by one slot remain for
 * the next; each slot therefore signs up under an e-mail address of its own. Setup goes through
 * the fixture shortcuts registerDevice, signUp and createSubject. Control URLs let a test expire
 * tokens, create anonymous accounts, read sent mails, mark an address verified or register social
 * identities without going through the API. Refusals are compared as errorOf against
 * expectedError, so one QCOMPARE shows status and error code together.
 */
#include "BackendFixture.h"

#include <QJsonArray>
#include <QTest>

using namespace Qt::StringLiterals;

// Accounts and sessions: registration, sign-in, the signed-in user, token renewal and the errors the
// station turns into messages.
class DevBackendAccountTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs these slots in declaration order after initTestCase; a slot with a _data partner
    // runs once per row that partner adds.
    void initTestCase();
    void registersDeviceWithItsPlatform();
    void accountStoryFromRegistrationToRenewal();
    void expiredAccessTokenIsRefusedAndRenewed();
    void authenticationErrors_data();
    void authenticationErrors();
    void loginErrors_data();
    void loginErrors();
    void registrationErrors_data();
    void registrationErrors();
    void anonymousAccountIsUpgradedInPlace();
    void passwordChangeAndNewsletter();
    void passwordReset();
    void followedVerificationLinkVerifiesTheAddress();
    void socialLoginAcceptsOnlyKnownIdentities();
    void deletedAccountEndsItsSessions();

private:
    // Builds the JSON body shared by users/register/free and users/upgrade_anonymous for the given
    // device, address and password.
    QByteArray registration(const QString& deviceId, const QString& email, const QString& password) const;

    // Started once in initTestCase and shared by every slot, so state written by earlier slots is
    // still there for later ones.
    BackendFixture m_backend;
};

QByteArray DevBackendAccountTest::registration(
    const QString& deviceId, const QString& email, const QString& password) const
{
    // The flags are fixed: isNewsletterAllowed true is why a freshly registered account reads
    // newsletterAllowed true in accountStoryFromRegistrationToRenewal.
    return BackendFixture::json({ { "deviceUUID", deviceId }, { "username", email }, { "password", password },
        { "isNewsletterAllowed", true }, { "hasAppSpecificContent", false }, { "isMocAnonymousUser", false } });
}

void DevBackendAccountTest::initTestCase()
{
    QString error;
    // If start fails, QVERIFY2 aborts initTestCase with the reason and QtTest then skips every
    // other slot, so no slot has to check that the backend runs.
    QVERIFY2(m_backend.start(&error), qPrintable(error));
    // The fixture's client is built to trust the backend's certificate, and this check makes sure
    // the tests really go over TLS.
    QCOMPARE(m_backend.process().baseUrl().scheme(), u"https"_s);
}

void DevBackendAccountTest::registersDeviceWithItsPlatform()
{
    auto& http = m_backend.http();
    // keyOrder reads the raw body because QJsonObject keeps its keys sorted, so the order in which
    // the server wrote them can only be seen in the text.
    const auto plain = http.post(m_backend.api(u"devices"_s),
        BackendFixture::json({ { "deviceType", "MacBookPro18,3" }, { "name", "Kitchen Mac" } }), m_backend.key());
    QCOMPARE(plain.status, 200);
    QCOMPARE(BackendFixture::keyOrder(plain.body),
        QStringList({ u"uuid"_s, u"deviceType"_s, u"name"_s, u"platformResponseDTO"_s }));
    const QJsonObject device = plain.json().object();
    // A UUID written with its four hyphens is 36 characters long.
    QCOMPARE(device.value("uuid").toString().size(), 36);
    QCOMPARE(device.value("name").toString(), u"Kitchen Mac"_s);
    // The request sends only deviceType and name, so the platform name in the answer is derived by
    // the server from the deviceType text.
    QCOMPARE(device.value("platformResponseDTO").toObject().value("name").toString(), u"macos"_s);
    QCOMPARE(device.value("platformResponseDTO").toObject().value("apiKey").toString(), m_backend.process().apiKey());

    // capabilities is sent as a JSON string, not a nested object, and the next lines expect the
    // same string back unchanged.
    const auto withCapabilities = http.post(m_backend.api(u"devices"_s),
        BackendFixture::json(
            { { "deviceType", "Pixel 7" }, { "name", "Nursery" }, { "capabilities", R"({"torch":true})" } }),
        m_backend.key());
    QCOMPARE(withCapabilities.status, 200);
    // capabilities comes after the four keys of the plain answer, and only when the request
    // carried it.
    QCOMPARE(BackendFixture::keyOrder(withCapabilities.body).last(), u"capabilities"_s);
    QCOMPARE(withCapabilities.json().object().value("capabilities").toString(), uR"({"torch":true})"_s);
    // Two registrations never share a device, even when sent with the same API key.
    QVERIFY(withCapabilities.json().object().value("uuid") != device.value("uuid"));
}

void DevBackendAccountTest::accountStoryFromRegistrationToRenewal()
{
    auto& http = m_backend.http();
    const QString deviceId = m_backend.registerDevice();
    QVERIFY(!deviceId.isEmpty());

    // Registration is authorised with the API key; the new device id ties the account to that
    // device.
    const auto registered = http.post(m_backend.api(u"users/register/free"_s),
        registration(deviceId, u"story@example.com"_s, u"first-secret"_s), m_backend.key());
    QCOMPARE(registered.status, 200);
    QCOMPARE(BackendFixture::keyOrder(registered.body),
        QStringList({ u"accountState"_s, u"signupChannel"_s, u"email"_s, u"features"_s, u"groupUUID"_s, u"token"_s,
            u"appUserUUID"_s, u"newsletterAllowed"_s, u"verifiedEmail"_s }));
    const QJsonObject user = registered.json().object();
    QCOMPARE(user.value("email").toString(), u"story@example.com"_s);
    // A new free account starts with an empty features array, not a missing key.
    QCOMPARE(user.value("features").toArray(), QJsonArray());
    QCOMPARE(user.value("newsletterAllowed").toBool(), true);
    QCOMPARE(user.value("verifiedEmail").toBool(), false);
    const QJsonObject token = user.value("token").toObject();
    QCOMPARE(token.value("tokenType").toString(), u"Bearer"_s);
    // The token object has no scope key at all, which is different from an empty one.
    QVERIFY(!token.contains("scope"));
    // Kept so the end of the test can show that this first session survives the login session's
    // renewals.
    const BackendFixture::Session registeredSession = BackendFixture::sessionFrom(user, deviceId);

    // A login opens a session of its own; the registration's session stays valid.
    const auto login = http.post(m_backend.api(u"users/login"_s),
        BackendFixture::json(
            { { "deviceUUID", deviceId }, { "username", "story@example.com" }, { "password", "first-secret" } }),
        m_backend.key());
    // Same user and group as the registration, but a fresh pair of tokens.
    QCOMPARE(login.status, 200);
    const BackendFixture::Session session = BackendFixture::sessionFrom(login.json().object(), deviceId);
    QCOMPARE(session.userId, registeredSession.userId);
    QCOMPARE(session.groupId, registeredSession.groupId);
    QVERIFY(session.accessToken != registeredSession.accessToken);
    QVERIFY(session.refreshToken != registeredSession.refreshToken);

    // The signed-in user carries the tokens of the session that asks.
    const auto read = http.get(m_backend.api(u"users/user"_s), TestHttpClient::bearer(session.accessToken));
    // The token object in users/user comes from the session that sent the bearer header, not from
    // whichever session was opened most recently.
    QCOMPARE(read.status, 200);
    const QJsonObject readUser = read.json().object();
    QCOMPARE(readUser.value("appUserUUID").toString(), session.userId);
    QCOMPARE(readUser.value("token").toObject().value("accessToken").toString(), session.accessToken);
    QCOMPARE(readUser.value("token").toObject().value("refreshToken").toString(), session.refreshToken);

    // The device joined the account's group.
    const auto devices = http.get(
        m_backend.api(u"groups/%1/devices"_s.arg(session.groupId)), TestHttpClient::bearer(session.accessToken));
    QCOMPARE(devices.status, 200);
    // The devices list of the account's group holds the registering device first.
    QCOMPARE(devices.json().object().value("devices").toArray().first().toObject().value("uuid").toString(), deviceId);

    // Renewal replaces both tokens.
    const auto renewed = http.post(
        m_backend.api(u"refresh_token"_s), BackendFixture::json({ { "refreshToken", session.refreshToken } }));
    // refresh_token takes no header: the refresh token in the body is its only credential.
    QCOMPARE(renewed.status, 200);
    QCOMPARE(
        BackendFixture::keyOrder(renewed.body), QStringList({ u"accessToken"_s, u"refreshToken"_s, u"tokenType"_s }));
    const QString newAccess = renewed.json().object().value("accessToken").toString();
    const QString newRefresh = renewed.json().object().value("refreshToken").toString();
    // Both tokens must change; a renewal that reused either one would fail here.
    QVERIFY(newAccess != session.accessToken);
    QVERIFY(newRefresh != session.refreshToken);

    const auto oldRefresh = http.post(
        m_backend.api(u"refresh_token"_s), BackendFixture::json({ { "refreshToken", session.refreshToken } }));
    // After renewal the old refresh token is refused with error code 25.
    QCOMPARE(BackendFixture::errorOf(oldRefresh), BackendFixture::expectedError(401, 25));
    const auto oldAccess = http.get(m_backend.api(u"users/user"_s), TestHttpClient::bearer(session.accessToken));
    // The old access token now gets code 12, the same code an unknown token gets in
    // authenticationErrors.
    QCOMPARE(BackendFixture::errorOf(oldAccess), BackendFixture::expectedError(401, 12));

    const auto withNew = http.get(m_backend.api(u"users/user"_s), TestHttpClient::bearer(newAccess));
    QCOMPARE(withNew.status, 200);
    QCOMPARE(withNew.json().object().value("token").toObject().value("refreshToken").toString(), newRefresh);
    const auto chained
        = http.post(m_backend.api(u"refresh_token"_s), BackendFixture::json({ { "refreshToken", newRefresh } }));
    // The renewed refresh token renews in turn, so renewals can be chained.
    QCOMPARE(chained.status, 200);

    // The other session of the account was not touched by this one's renewals.
    QCOMPARE(
        http.get(m_backend.api(u"users/user"_s), TestHttpClient::bearer(registeredSession.accessToken)).status, 200);
}

void DevBackendAccountTest::expiredAccessTokenIsRefusedAndRenewed()
{
    const auto session = m_backend.signUp(u"expired@example.com"_s);
    QVERIFY(session.isValid());
    auto& http = m_backend.http();
    // Control URLs need no credentials; the empty object "{}" is the whole body.
    const auto expire = http.post(m_backend.control(u"users/%1/expire_access_tokens"_s.arg(session.userId)), "{}");
    QCOMPARE(expire.status, 200);
    // The count of 1 matches the single session signUp opened for this new account.
    QCOMPARE(expire.json().object().value("expired").toInt(), 1);

    const auto refused = http.get(m_backend.api(u"users/user"_s), TestHttpClient::bearer(session.accessToken));
    // An expired token gets code 13, which keeps it apart from the 12 of a replaced or unknown
    // token.
    QCOMPARE(BackendFixture::errorOf(refused), BackendFixture::expectedError(401, 13));

    const auto renewed = http.post(
        m_backend.api(u"refresh_token"_s), BackendFixture::json({ { "refreshToken", session.refreshToken } }));
    // Expiring access tokens leaves the refresh token usable.
    QCOMPARE(renewed.status, 200);
    const QString access = renewed.json().object().value("accessToken").toString();
    QCOMPARE(http.get(m_backend.api(u"users/user"_s), TestHttpClient::bearer(access)).status, 200);
}

void DevBackendAccountTest::authenticationErrors_data()
{
    // Each row names a request and the single header sent with it; an empty headerName means no
    // header at all.
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("headerName");
    QTest::addColumn<QByteArray>("headerValue");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("errorCode");

    // Endpoints that take a bearer token answer 41 when the header is missing, empty or uses
    // another scheme.
    QTest::newRow("bearer endpoint without header")
        << QByteArray("GET") << u"users/user"_s << QByteArray() << QByteArray() << 401 << 41;
    QTest::newRow("bearer with empty token")
        << QByteArray("GET") << u"users/user"_s << QByteArray("Authorization") << QByteArray("Bearer ") << 401 << 41;
    // A well-formed bearer header with a token the server does not know gets 12 instead of 41.
    QTest::newRow("bearer with unknown token") << QByteArray("GET") << u"users/user"_s << QByteArray("Authorization")
                                               << QByteArray("Bearer not-a-token") << 401 << 12;
    QTest::newRow("basic scheme") << QByteArray("GET") << u"users/user"_s << QByteArray("Authorization")
                                  << QByteArray("Basic dXNlcjpwYXNz") << 401 << 41;
    // Endpoints that take the API key answer 11 whether the key is missing or wrong.
    QTest::newRow("key endpoint without key")
        << QByteArray("GET") << u"settings"_s << QByteArray() << QByteArray() << 401 << 11;
    QTest::newRow("key endpoint with wrong key") << QByteArray("GET") << u"settings"_s << QByteArray("X-API-Key")
                                                 << QByteArray("wimsy-test-api-kez") << 401 << 11;
    // A bearer header is no substitute for the API key: POST devices still gets 11.
    QTest::newRow("key endpoint with bearer instead")
        << QByteArray("POST") << u"devices"_s << QByteArray("Authorization") << QByteArray("Bearer x") << 401 << 11;
}

void DevBackendAccountTest::authenticationErrors()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, headerName);
    QFETCH(QByteArray, headerValue);
    QFETCH(int, status);
    QFETCH(int, errorCode);
    TestHttpClient::Headers headers;
    // Leaving the list empty sends the request with no authentication header.
    if (!headerName.isEmpty())
        headers.append({ headerName, headerValue });
    // Only the POST row needs a body, a valid device registration, so the refusal can come only
    // from the missing key.
    const QByteArray body = method == "POST" ? QByteArray(R"({"deviceType":"x","name":"y"})") : QByteArray();
    const auto reply = m_backend.http().send(method, m_backend.api(path), body, headers);
    QCOMPARE(BackendFixture::errorOf(reply), BackendFixture::expectedError(status, errorCode));
    // The error body echoes the full request path, that is, the API prefix followed by the row's
    // path.
    QCOMPARE(reply.json().object().value("path").toString(), u"/wimsy2-controller/v1/"_s + path);
    QVERIFY(!reply.json().object().value("message").toString().isEmpty());
}

void DevBackendAccountTest::loginErrors_data()
{
    QTest::addColumn<bool>("knownDevice");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("errorCode");

    // A wrong password and an unknown address give the same 401 and code 6, so a failed login does
    // not tell which of the two was wrong.
    QTest::newRow("wrong password") << true << u"login-errors@example.com"_s << u"wrong-secret"_s << 401 << 6;
    QTest::newRow("unknown e-mail") << true << u"nobody@example.com"_s << u"right-secret"_s << 401 << 6;
    QTest::newRow("unknown device") << false << u"login-errors@example.com"_s << u"right-secret"_s << 404 << 1;
}

void DevBackendAccountTest::loginErrors()
{
    QFETCH(bool, knownDevice);
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(int, status);
    QFETCH(int, errorCode);
    // static makes signUp run only in the first row; every later row reuses that account instead
    // of failing on a duplicate address.
    static const auto account = m_backend.signUp(u"login-errors@example.com"_s, u"right-secret"_s);
    QVERIFY(account.isValid());
    // Rows with knownDevice use the account's own device, so the credentials alone decide the
    // outcome.
    const QString deviceId = knownDevice ? account.deviceId : u"00000000-0000-4000-8000-000000000000"_s;
    const auto reply = m_backend.http().post(m_backend.api(u"users/login"_s),
        BackendFixture::json({ { "deviceUUID", deviceId }, { "username", email }, { "password", password } }),
        m_backend.key());
    QCOMPARE(BackendFixture::errorOf(reply), BackendFixture::expectedError(status, errorCode));
}

void DevBackendAccountTest::registrationErrors_data()
{
    QTest::addColumn<bool>("knownDevice");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("errorCode");

    // Both duplicate rows refuse with 409 and code 5; the second shows that the address comparison
    // ignores case.
    QTest::newRow("existing e-mail") << true << u"taken@example.com"_s << u"another-secret"_s << 409 << 5;
    QTest::newRow("existing e-mail, other case") << true << u"Taken@Example.com"_s << u"another-secret"_s << 409 << 5;
    // Seven characters is too short and gets code 392, the same code a short new password gets in
    // passwordChangeAndNewsletter.
    QTest::newRow("password too short") << true << u"short@example.com"_s << u"1234567"_s << 400 << 392;
    QTest::newRow("not an e-mail") << true << u"not-an-address"_s << u"long-enough"_s << 400 << 17;
    QTest::newRow("unknown device") << false << u"fresh@example.com"_s << u"long-enough"_s << 404 << 1;
}

void DevBackendAccountTest::registrationErrors()
{
    QFETCH(bool, knownDevice);
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(int, status);
    QFETCH(int, errorCode);
    // Signed up once, for the duplicate rows and as the device used for the login check below.
    static const auto existing = m_backend.signUp(u"taken@example.com"_s);
    QVERIFY(existing.isValid());
    // Every row with knownDevice registers a fresh device, so an error comes from the address or
    // password rather than from a device that is already in use.
    const QString deviceId = knownDevice ? m_backend.registerDevice() : u"00000000-0000-4000-8000-000000000000"_s;
    const auto reply = m_backend.http().post(
        m_backend.api(u"users/register/free"_s), registration(deviceId, email, password), m_backend.key());
    QCOMPARE(BackendFixture::errorOf(reply), BackendFixture::expectedError(status, errorCode));

    // A refused registration leaves no account behind: the address can still sign in nowhere.
    const auto login = m_backend.http().post(m_backend.api(u"users/login"_s),
        BackendFixture::json({ { "deviceUUID", existing.deviceId }, { "username", email }, { "password", password } }),
        m_backend.key());
    // For the duplicate rows, another-secret differs from the password signUp set, so 401 also
    // shows the refusal left the existing account's password unchanged.
    QCOMPARE(login.status, 401);
}

void DevBackendAccountTest::anonymousAccountIsUpgradedInPlace()
{
    auto& http = m_backend.http();
    const QString deviceId = m_backend.registerDevice();
    // The control URL creates an anonymous account on the device and answers with the same user
    // object that sessionFrom reads.
    const auto created
        = http.post(m_backend.control(u"accounts"_s), BackendFixture::json({ { "deviceUUID", deviceId } }));
    QCOMPARE(created.status, 200);
    const auto anonymous = BackendFixture::sessionFrom(created.json().object(), deviceId);
    // An anonymous account gets a generated address under a fixed domain instead of one the user
    // gave.
    QVERIFY(anonymous.email.endsWith(u"@anonymous.wimsy-lite.invalid"_s));
    QCOMPARE(created.json().object().value("accountState").toString(), u"ANONYMOUS"_s);

    const auto upgraded = http.post(m_backend.api(u"users/upgrade_anonymous"_s),
        registration(deviceId, u"upgraded@example.com"_s, u"upgrade-secret"_s),
        TestHttpClient::bearer(anonymous.accessToken));
    QCOMPARE(upgraded.status, 200);
    const auto session = BackendFixture::sessionFrom(upgraded.json().object(), deviceId);
    // Upgrading keeps the user, the group and even the access token; only the address and the
    // state change.
    QCOMPARE(session.userId, anonymous.userId);
    QCOMPARE(session.groupId, anonymous.groupId);
    QCOMPARE(session.email, u"upgraded@example.com"_s);
    QCOMPARE(session.accessToken, anonymous.accessToken);
    QCOMPARE(upgraded.json().object().value("accountState").toString(), u"ACTIVE"_s);

    const auto again = http.post(m_backend.api(u"users/upgrade_anonymous"_s),
        registration(deviceId, u"other@example.com"_s, u"upgrade-secret"_s),
        TestHttpClient::bearer(session.accessToken));
    // A second upgrade of an account that is already active is refused with 409 and code 27.
    QCOMPARE(BackendFixture::errorOf(again), BackendFixture::expectedError(409, 27));

    const auto login = http.post(m_backend.api(u"users/login"_s),
        BackendFixture::json(
            { { "deviceUUID", deviceId }, { "username", "upgraded@example.com" }, { "password", "upgrade-secret" } }),
        m_backend.key());
    // The address and password given at upgrade now work for a normal login.
    QCOMPARE(login.status, 200);
}

void DevBackendAccountTest::passwordChangeAndNewsletter()
{
    auto& http = m_backend.http();
    const auto session = m_backend.signUp(u"change@example.com"_s, u"old-secret"_s);
    QVERIFY(session.isValid());
    const auto auth = TestHttpClient::bearer(session.accessToken);

    const auto wrongOld = http.put(m_backend.api(u"users/change_password"_s),
        BackendFixture::json({ { "oldPassword", "not-it-at-all" }, { "newPassword", "new-secret" } }), auth);
    // A wrong old password gets code 6, as a failed login does, but with status 400 because the
    // bearer session itself is valid.
    QCOMPARE(BackendFixture::errorOf(wrongOld), BackendFixture::expectedError(400, 6));
    const auto tooShort = http.put(m_backend.api(u"users/change_password"_s),
        BackendFixture::json({ { "oldPassword", "old-secret" }, { "newPassword", "short" } }), auth);
    // The five-character new password is refused with 392 before anything changes, so the next
    // call still has to give old-secret.
    QCOMPARE(BackendFixture::errorOf(tooShort), BackendFixture::expectedError(400, 392));
    const auto changed = http.put(m_backend.api(u"users/change_password"_s),
        BackendFixture::json({ { "oldPassword", "old-secret" }, { "newPassword", "new-secret" } }), auth);
    QCOMPARE(changed.status, 200);

    // Returns only the HTTP status of a login on the session's device, so the two checks below
    // compare numbers.
    auto login = [&](const char* password) {
        return http
            .post(m_backend.api(u"users/login"_s),
                BackendFixture::json({ { "deviceUUID", session.deviceId }, { "username", "change@example.com" },
                    { "password", password } }),
                m_backend.key())
            .status;
    };
    // After the change the old password fails and the new one works.
    QCOMPARE(login("old-secret"), 401);
    QCOMPARE(login("new-secret"), 200);

    QUrl newsletter = m_backend.api(u"users/newsletter"_s);
    // newsletterAllowed travels in the query string of a PUT with an empty body.
    newsletter.setQuery(u"newsletterAllowed=true"_s);
    QCOMPARE(http.put(newsletter, {}, auth).status, 200);
    QCOMPARE(http.get(m_backend.api(u"users/user"_s), auth).json().object().value("newsletterAllowed").toBool(), true);
    newsletter.setQuery(u"newsletterAllowed=maybe"_s);
    // Anything other than a boolean text in the query is a 400 with code 17.
    QCOMPARE(BackendFixture::errorOf(http.put(newsletter, {}, auth)), BackendFixture::expectedError(400, 17));

    QUrl verification = m_backend.api(u"users/email/send_verification"_s);
    // send_verification takes newsletterAllowed as well and stores it, which is why the newsletter
    // flag reads false afterwards.
    verification.setQuery(u"newsletterAllowed=false"_s);
    QCOMPARE(http.put(verification, {}, auth).status, 200);
    QCOMPARE(http.get(m_backend.api(u"users/user"_s), auth).json().object().value("newsletterAllowed").toBool(), false);
    // The control URL lists every mail the backend has recorded so far, including those from
    // earlier slots, so the loop looks for a matching one instead of taking the last.
    const QJsonArray mails = http.get(m_backend.control(u"mails"_s)).json().array();
    bool verificationSent = false;
    // The OR keeps verificationSent true once any mail is a verification for this address.
    for (const auto& mail : mails) {
        verificationSent = verificationSent
            || (mail.toObject().value("kind") == u"verification"_s
                && mail.toObject().value("email") == u"change@example.com"_s);
    }
    QVERIFY(verificationSent);
}

void DevBackendAccountTest::passwordReset()
{
    auto& http = m_backend.http();
    const auto session = m_backend.signUp(u"reset@example.com"_s);
    QVERIFY(session.isValid());
    const auto unknown = http.post(m_backend.api(u"users/reset_password"_s),
        BackendFixture::json({ { "lang", "en" }, { "username", "nobody-here@example.com" } }), m_backend.key());
    // Reset for an address with no account is refused with 404 and code 39.
    QCOMPARE(BackendFixture::errorOf(unknown), BackendFixture::expectedError(404, 39));
    const auto reset = http.post(m_backend.api(u"users/reset_password"_s),
        BackendFixture::json({ { "lang", "de" }, { "username", "reset@example.com" } }), m_backend.key());
    QCOMPARE(reset.status, 200);
    // A successful reset answers 200 with an empty body.
    QVERIFY(reset.body.isEmpty());
    const QJsonArray mails = http.get(m_backend.control(u"mails"_s)).json().array();
    // QJsonArray::contains needs the whole object to be equal, so createdAt is copied from the
    // newest mail; the match holds when the reset mail is that newest one.
    QVERIFY(mails.contains(QJsonValue(QJsonObject { { "kind", "reset_password" }, { "email", "reset@example.com" },
        { "lang", "de" }, { "createdAt", mails.last().toObject().value("createdAt") } })));
}

void DevBackendAccountTest::followedVerificationLinkVerifiesTheAddress()
{
    auto& http = m_backend.http();
    const auto session = m_backend.signUp(u"verify@example.com"_s);
    QVERIFY(session.isValid());
    const auto auth = TestHttpClient::bearer(session.accessToken);
    // Here the query is written straight into the path text instead of being set with
    // QUrl::setQuery.
    QCOMPARE(http.put(m_backend.api(u"users/email/send_verification?newsletterAllowed=false"_s), {}, auth).status, 200);
    QCOMPARE(http.get(m_backend.api(u"users/user"_s), auth).json().object().value("verifiedEmail").toBool(), false);

    // Posting to verify_email on the control URL does what following the mailed link would, with
    // no credentials.
    const auto followed = http.post(m_backend.control(u"users/%1/verify_email"_s.arg(session.userId)), {});
    QCOMPARE(followed.status, 200);
    QCOMPARE(http.get(m_backend.api(u"users/user"_s), auth).json().object().value("verifiedEmail").toBool(), true);
    // An unknown user id there gets 404 with error code 404 as well.
    QCOMPARE(BackendFixture::errorOf(
                 http.post(m_backend.control(u"users/00000000-0000-4000-8000-000000000000/verify_email"_s), {})),
        BackendFixture::expectedError(404, 404));
}

void DevBackendAccountTest::socialLoginAcceptsOnlyKnownIdentities()
{
    auto& http = m_backend.http();
    const QString deviceId = m_backend.registerDevice();
    // The same body serves every login attempt below, including the one sent to the other
    // provider.
    const QByteArray body = BackendFixture::json({ { "deviceUUID", deviceId }, { "token", "google-id-token-1" } });
    // A token the backend has no identity for is refused with 401 and code 28.
    QCOMPARE(BackendFixture::errorOf(http.post(m_backend.api(u"users/login/google"_s), body, m_backend.key())),
        BackendFixture::expectedError(401, 28));

    // Registers the token as a google identity with an address, so the next login can succeed.
    QCOMPARE(http.post(m_backend.control(u"social_identities"_s),
                     BackendFixture::json(
                         { { "provider", "google" }, { "token", "google-id-token-1" }, { "email", "g@example.com" } }))
                 .status,
        200);
    const auto first = http.post(m_backend.api(u"users/login/google"_s), body, m_backend.key());
    QCOMPARE(first.status, 200);
    // The first social login creates the account, marks it as signed up through google and counts
    // the address as verified.
    QCOMPARE(first.json().object().value("signupChannel").toString(), u"GOOGLE"_s);
    QCOMPARE(first.json().object().value("verifiedEmail").toBool(), true);
    const auto second = http.post(m_backend.api(u"users/login/google"_s), body, m_backend.key());
    // A second login with the same token reaches the same user instead of creating another one.
    QCOMPARE(second.json().object().value("appUserUUID"), first.json().object().value("appUserUUID"));
    // The same token means nothing to the other provider.
    QCOMPARE(http.post(m_backend.api(u"users/login/apple"_s), body, m_backend.key()).status, 401);
}

void DevBackendAccountTest::deletedAccountEndsItsSessions()
{
    auto& http = m_backend.http();
    const auto session = m_backend.signUp(u"leaving@example.com"_s);
    QVERIFY(session.isValid());
    // The account has a subject before deletion, so deletion is checked on an account that owns
    // data.
    QVERIFY(!m_backend.createSubject(session, u"Ada"_s).isEmpty());
    // DELETE on users/user with an empty body and the session's bearer token.
    QCOMPARE(http.remove(m_backend.api(u"users/user"_s), {}, TestHttpClient::bearer(session.accessToken)).status, 200);

    // After deletion the access token gets 12 and the refresh token 25, the same codes as tokens
    // replaced by a renewal.
    QCOMPARE(
        BackendFixture::errorOf(http.get(m_backend.api(u"users/user"_s), TestHttpClient::bearer(session.accessToken))),
        BackendFixture::expectedError(401, 12));
    QCOMPARE(BackendFixture::errorOf(http.post(m_backend.api(u"refresh_token"_s),
                 BackendFixture::json({ { "refreshToken", session.refreshToken } }))),
        BackendFixture::expectedError(401, 25));
    // The device stays registered and can start a new account.
    const auto again = http.post(m_backend.api(u"users/register/free"_s),
        registration(session.deviceId, u"leaving@example.com"_s, u"secret-456"_s), m_backend.key());
    QCOMPARE(again.status, 200);
    // The new account gets a group of its own rather than the deleted one's.
    QVERIFY(again.json().object().value("groupUUID").toString() != session.groupId);
}

// Generates main for a test without a GUI application object; the .moc include is needed because
// the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(DevBackendAccountTest)
#include "DevBackendAccountTest.moc"
