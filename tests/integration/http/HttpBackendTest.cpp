/*
 * Runs the station's HTTP client against a real development backend process over HTTPS, then
 * checks the backend's own request journal. initTestCase starts the backend and registers one
 * device and one account through its control endpoints; every test depends on it and on
 * m_deviceId. The tests steer the client only through the WIMSY_CA_FILE and WIMSY_API_KEY
 * environment variables, which cleanupTestCase clears. signsInAndRenewsTheSession logs in, has the
 * backend expire the access token, makes an authorized call and expects one transparent renewal.
 * untrustedCertificateIsNoInternet drops the CA and expects the TLS failure to surface as
 * NoInternetException.
 */
#include "DevBackendProcess.h"
#include "HttpFixture.h"
#include "TestHttpClient.h"

#include "backend/http/AuthHeaders.h"
#include "backend/http/Endpoints.h"
#include "backend/http/PerformRequest.h"
#include "backend/model/auth/LoginRequest.h"
#include "backend/model/user/UserResponse.h"
#include "backend/storage/PreferenceKeys.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

using Json = nlohmann::ordered_json;

// The station's client against the development backend over HTTPS, trusting the backend's test CA
// through WIMSY_CA_FILE as a deployment would.
class HttpBackendTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void signsInAndRenewsTheSession();
    void untrustedCertificateIsNoInternet();

private:
    QCoro::Task<UserResponse> login(HttpFixture& fixture, const QString& deviceId);
    QJsonArray journal();

    // Owns the backend process for the whole test case: created and started in initTestCase,
    // stopped in cleanupTestCase.
    std::unique_ptr<DevBackendProcess> m_backend;
    // UUID the backend assigned to the device registered in initTestCase; every login sends it.
    QString m_deviceId;
};

void HttpBackendTest::initTestCase()
{
    m_backend = std::make_unique<DevBackendProcess>();
    QString error;
    QVERIFY2(m_backend->start(&error), qPrintable(error));
    // The control client trusts the backend through its SSL configuration directly, so control
    // calls work whatever WIMSY_CA_FILE holds.
    TestHttpClient control(m_backend->sslConfiguration());
    const auto device = control.post(
        m_backend->controlUrl(QStringLiteral("devices")), R"({"deviceType":"PC","name":"Desk","platform":"macos"})");
    QCOMPARE(device.status, 200);
    m_deviceId = device.json().object().value(QStringLiteral("uuid")).toString();
    // These credentials must match the ones login() sends.
    const auto account = control.post(m_backend->controlUrl(QStringLiteral("accounts")),
        R"({"email":"parent@example.org","password":"Secret-pass-1"})");
    QCOMPARE(account.status, 200);
}

void HttpBackendTest::cleanupTestCase()
{
    QVERIFY(m_backend->stop());
    // Cleared so the process environment does not carry the CA file and key past this test case.
    qunsetenv("WIMSY_CA_FILE");
    qunsetenv("WIMSY_API_KEY");
}

// Logs in with the X-Api-Key header from withXApiKey rather than a bearer token, and decodes the
// answer with UserResponse::fromMap.
QCoro::Task<UserResponse> HttpBackendTest::login(HttpFixture& fixture, const QString& deviceId)
{
    ApiRequest request;
    request.request = Endpoints::login;
    request.body
        = LoginRequest { deviceId, QStringLiteral("parent@example.org"), QStringLiteral("Secret-pass-1") }.toJson();
    request.options = withXApiKey();
    co_return co_await performRequest<UserResponse>(*fixture.client, request, &UserResponse::fromMap);
}

// Fetches the backend's list of received requests through a control endpoint; each entry is an
// object with path, status and headers.
QJsonArray HttpBackendTest::journal()
{
    TestHttpClient control(m_backend->sslConfiguration());
    return control.get(m_backend->controlUrl(QStringLiteral("requests"))).json().array();
}

void HttpBackendTest::signsInAndRenewsTheSession()
{
    // Set before any request is made, so the client trusts the test CA and sends the backend's API
    // key.
    qputenv("WIMSY_CA_FILE", m_backend->certificates()->caCertificateFile().toUtf8());
    qputenv("WIMSY_API_KEY", m_backend->apiKey().toUtf8());
    HttpFixture fixture(m_backend->baseUrl().toString());

    const auto user = fixture.run<UserResponse>([&] { return login(fixture, m_deviceId); });
    QVERIFY2(user.isSuccess(), qPrintable(user.exceptionText()));
    QCOMPARE(user.value()->email, QStringLiteral("parent@example.org"));
    // Stored in the fixture's preferences so that withAuthorizationHeaders and the renewal can
    // find them.
    fixture.put(PreferenceKeys::accessToken, user.value()->token.accessToken);
    fixture.put(PreferenceKeys::refreshToken, user.value()->token.refreshToken);

    // The backend forgets the access token; the next call renews and is repeated.
    TestHttpClient control(m_backend->sslConfiguration());
    QCOMPARE(
        control
            .post(m_backend->controlUrl(QStringLiteral("users/%1/expire_access_tokens").arg(user.value()->appUserUUID)),
                "{}")
            .status,
        200);
    const auto again = fixture.run<UserResponse>([&]() -> QCoro::Task<UserResponse> {
        ApiRequest request;
        request.request = Endpoints::getUser;
        request.options = co_await withAuthorizationHeaders(*fixture.store);
        co_return co_await performRequest<UserResponse>(*fixture.client, request, &UserResponse::fromMap);
    });
    QVERIFY2(again.isSuccess(), qPrintable(again.exceptionText()));
    // Both stored tokens differ from the login pair, so the renewal wrote a new pair back to the
    // store.
    QVERIFY(fixture.get(PreferenceKeys::accessToken) != std::optional(user.value()->token.accessToken));
    QVERIFY(fixture.get(PreferenceKeys::refreshToken) != std::optional(user.value()->token.refreshToken));

    // login, refused users/user, refresh_token, repeated users/user: one request id throughout.
    QStringList paths;
    QSet<QString> requestIds;
    QList<int> statuses;
    for (const QJsonValue& entry : journal()) {
        const QJsonObject object = entry.toObject();
        // Only controller API calls count; this leaves out the control calls the test itself made.
        if (!object.value(QStringLiteral("path")).toString().contains(QStringLiteral("wimsy2-controller")))
            continue;
        // Keeps the last two path segments, e.g. ".../v1/users/login" becomes "users/login" and
        // ".../v1/refresh_token" becomes "v1/refresh_token".
        paths.append(object.value(QStringLiteral("path")).toString().section(QLatin1Char('/'), -2));
        statuses.append(object.value(QStringLiteral("status")).toInt());
        requestIds.insert(
            object.value(QStringLiteral("headers")).toObject().value(QStringLiteral("x-request-id")).toString());
    }
    QCOMPARE(paths, (QStringList { "users/login", "users/user", "v1/refresh_token", "users/user" }));
    QCOMPARE(statuses, (QList<int> { 200, 401, 200, 200 }));
    // A set, so four requests carrying the same id collapse into one entry.
    QCOMPARE(requestIds.size(), 1);
    QVERIFY(requestIds.begin()->startsWith(QStringLiteral("linux-")));
    // Neither the password nor the refresh token may appear in the fixture's captured log.
    QVERIFY(!fixture.logged(QStringLiteral("Secret-pass-1")));
    QVERIFY(!fixture.logged(user.value()->token.refreshToken));
}

void HttpBackendTest::untrustedCertificateIsNoInternet()
{
    // Without the CA file the backend's certificate cannot be verified, so the TLS handshake fails
    // before any HTTP exchange.
    qunsetenv("WIMSY_CA_FILE");
    HttpFixture fixture(m_backend->baseUrl().toString());
    const auto user = fixture.run<UserResponse>([&] { return login(fixture, m_deviceId); });
    QVERIFY(!user.isSuccess());
    QCOMPARE(QString::fromLatin1(user.exception()->className()), QStringLiteral("NoInternetException"));
    QVERIFY2(user.exceptionText().contains(QStringLiteral("badCertificate")), qPrintable(user.exceptionText()));
}

QTEST_GUILESS_MAIN(HttpBackendTest)
#include "HttpBackendTest.moc"
