/*
 * Tests the HTTP request pipeline against a ScriptedHttpServer, a local server whose handler picks
 * the answer to each request and which records every request as a Received with path, headers and
 * body. Each test points an HttpFixture at the server, seeds the fixture's preference store with
 * tokens where needed, runs a call through fixture.run, and then checks the exception class, the
 * recorded requests and what remains in the store. userJson and tokenJson build response bodies,
 * renewalBackend scripts a backend that accepts only "Bearer new", and className turns a result's
 * exception into a comparable name. The tests cover default headers, status classification,
 * network failures, every token renewal path and log redaction.
 */
#include "FreePort.h"
#include "HttpFixture.h"
#include "ScriptedHttpServer.h"

#include "backend/http/AuthHeaders.h"
#include "backend/http/Endpoints.h"
#include "backend/http/exceptions/BadResponseException.h"
#include "backend/http/PerformRequest.h"
#include "backend/model/auth/LoginRequest.h"
#include "backend/model/user/UserResponse.h"
#include "backend/storage/PreferenceKeys.h"
#include "core/exceptions/UnauthorizedException.h"

#include <QtTest>

using Json = nlohmann::ordered_json;
using Answer = ScriptedHttpServer::Answer;
using Received = ScriptedHttpServer::Received;

namespace {

// The access token is spliced in unescaped, so callers pass plain tokens; the refresh token is
// always "r-user", which loginNeverReachesTheLog relies on.
QByteArray userJson(const QByteArray& accessToken = "a-user")
{
    return R"({"accountState":"ACTIVE","email":"p@x.cz","groupUUID":"g1","token":{"accessToken":")" + accessToken
        + R"(","refreshToken":"r-user","tokenType":"Bearer"},"appUserUUID":"u1","newsletterAllowed":false,"verifiedEmail":true})";
}

// Builds a token body as the refresh endpoint returns it; values are spliced in unescaped.
QByteArray tokenJson(const QByteArray& access, const QByteArray& refresh)
{
    return R"({"accessToken":")" + access + R"(","refreshToken":")" + refresh + R"(","tokenType":"Bearer"})";
}

// GET users/user with the stored bearer token, decoded.
QCoro::Task<UserResponse> getUser(HttpFixture& fixture)
{
    ApiRequest request;
    request.request = Endpoints::getUser;
    // Headers are built from the store at call time; with an empty store this yields "Bearer "
    // with nothing after it, as sendsDefaultAndIdentityHeaders checks.
    request.options = co_await withAuthorizationHeaders(*fixture.store);
    co_return co_await performRequest<UserResponse>(*fixture.client, request, &UserResponse::fromMap);
}

// The backend as renewal sees it: users/user accepts only "Bearer new"; refresh_token answers as told.
ScriptedHttpServer::Handler renewalBackend(Answer refreshAnswer)
{
    // Captures the answer by value because the handler outlives this function.
    return [refreshAnswer](const Received& request) {
        if (request.path.endsWith("refresh_token"))
            return refreshAnswer;
        // Header names are looked up in lower case, as the server records them.
        if (request.headers.value("authorization") == "Bearer new")
            return Answer { 200, userJson("new") };
        // Any other token, "old" included, is refused with 401 and errorCode 13.
        return Answer { 401, R"({"errorCode":13,"status":401})" };
    };
}

QString className(const ExceptionPtr& exception)
{
    // A null exception yields "none", so a comparison fails with a readable value instead of
    // dereferencing null.
    return exception ? QString::fromLatin1(exception->className()) : QStringLiteral("none");
}

} // namespace

class HttpPipelineTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sendsDefaultAndIdentityHeaders();
    void classifiesOverTheWire_data();
    void classifiesOverTheWire();
    void unreachableBackendIsNoInternet();
    void silentBackendTimesOut();
    void renewsAndRepeatsWithTheNewToken();
    void noRefreshTokenMeansNoRenewal();
    void apiKeyCallIsNeverRenewed();
    void refusedRenewalEndsTheSession();
    void renewalNotFoundIsUnauthorized();
    void failedRenewalEndsTheWaitingCall();
    void repeatedCallIsRenewedOnlyOnce();
    void concurrentRefusalsShareOneRenewal();
    void loginNeverReachesTheLog();
};

void HttpPipelineTest::sendsDefaultAndIdentityHeaders()
{
    ScriptedHttpServer server([](const Received&) { return Answer { 200, userJson() }; });
    HttpFixture fixture(server.baseUrl());
    // ServiceRegistry is a process-wide singleton, so these identities stay set for every later
    // test.
    ServiceRegistry::instance().setProperty(QStringLiteral("device-7"), RegistryProperty::deviceId);
    ServiceRegistry::instance().setProperty(QStringLiteral("user-9"), RegistryProperty::userId);

    QVERIFY(fixture.run<UserResponse>([&] { return getUser(fixture); }).isSuccess());
    // A second call is made to show that the request id stays the same across calls.
    QVERIFY(fixture.run<UserResponse>([&] { return getUser(fixture); }).isSuccess());
    QCOMPARE(server.received.size(), 2);
    const auto& first = server.received[0].headers;
    QCOMPARE(server.received[0].path, QByteArray("/wimsy2-controller/v1/users/user"));
    QCOMPARE(first.value("authorization"), QByteArray("Bearer "));
    QCOMPARE(first.value("content-type"), QByteArray("application/json"));
    QCOMPARE(first.value("user-agent"), QByteArray("Wimsy Lite/9.9 linux/7"));
    // Only the length is checked: a two-letter language code.
    QCOMPARE(first.value("accept-language").size(), 2);
    QCOMPARE(first.value("x-device-uuid"), QByteArray("device-7"));
    QCOMPARE(first.value("x-user-uuid"), QByteArray("user-9"));
    // Request ids are "linux-" followed by five letters or digits.
    QVERIFY(QRegularExpression(QStringLiteral("^linux-[a-zA-Z0-9]{5}$"))
                .match(QString::fromLatin1(first.value("x-request-id")))
                .hasMatch());
    QCOMPARE(server.received[1].headers.value("x-request-id"), first.value("x-request-id"));
}

void HttpPipelineTest::classifiesOverTheWire_data()
{
    // Each row gives the server's status and body, the expected exception class, and the errorCode
    // expected from the decoded error body, or -1 when there is none.
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("errorCode");
    QTest::newRow("400 pairing code expired")
        << 400 << QByteArray(R"({"errorCode":22,"status":400})") << "BadResponseException" << 22;
    // An empty body decodes to no error response, hence -1.
    QTest::newRow("403") << 403 << QByteArray() << "UnauthorizedException" << -1;
    QTest::newRow("404 device") << 404 << QByteArray(R"({"errorCode":1,"status":404})") << "NotFoundException" << 1;
    QTest::newRow("503") << 503 << QByteArray(R"({"errorCode":10,"status":503})") << "ServerErrorException" << 10;
    // 509 expects BadResponseException, while 500 and 503 expect ServerErrorException.
    QTest::newRow("509") << 509 << QByteArray() << "BadResponseException" << -1;
    QTest::newRow("500 with HTML") << 500 << QByteArray("<html>") << "ServerErrorException" << -1;
    // A 200 whose body is not valid JSON fails differently (GeneralException) from valid JSON
    // missing required keys (AppException).
    QTest::newRow("200 broken JSON") << 200 << QByteArray(R"({"accountState":)") << "GeneralException" << -1;
    QTest::newRow("200 missing key") << 200 << QByteArray(R"({"accountState":"A"})") << "AppException" << -1;
}

void HttpPipelineTest::classifiesOverTheWire()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    QFETCH(int, errorCode);
    // Captures the QFETCH locals by reference; this is valid because the server lives only inside
    // this function.
    ScriptedHttpServer server([&](const Received&) { return Answer { status, body }; });
    HttpFixture fixture(server.baseUrl());
    const Result<UserResponse> result = fixture.run<UserResponse>([&] { return getUser(fixture); });
    QVERIFY(!result.isSuccess());
    QCOMPARE(className(result.exception()), expected);
    const auto* base = dynamic_cast<const BaseException*>(result.exception().get());
    // Reads errorCode only when the exception is a BaseException carrying a decoded error
    // response; otherwise compares -1.
    QCOMPARE(base && base->errorResponse() ? base->errorResponse()->errorCode : -1, errorCode);
    if (expected == QLatin1String("AppException"))
        QVERIFY(result.exceptionText().startsWith(QStringLiteral("Some error: ")));
}

void HttpPipelineTest::unreachableBackendIsNoInternet()
{
    // A port that nothing is expected to listen on, so the connection is refused; 0 means no port
    // could be picked.
    const quint16 port = FreePort::pick();
    QVERIFY(port != 0);
    HttpFixture fixture(QStringLiteral("http://127.0.0.1:%1/").arg(port));
    const auto result = fixture.run<UserResponse>([&] { return getUser(fixture); });
    QCOMPARE(className(result.exception()), QStringLiteral("NoInternetException"));
}

void HttpPipelineTest::silentBackendTimesOut()
{
    // The fourth Answer field holds the response back (the concurrent test releases such an answer
    // explicitly), so nothing arrives before the receive timeout.
    ScriptedHttpServer server([](const Received&) { return Answer { 200, userJson(), "application/json", true }; });
    HttpFixture fixture(server.baseUrl());
    auto options = fixture.client->options();
    // A short timeout keeps the test fast; the failure must still read as receiveTimeout.
    options.receiveTimeoutMs = 300;
    fixture.client->setOptions(options);
    const auto result = fixture.run<UserResponse>([&] { return getUser(fixture); });
    QCOMPARE(className(result.exception()), QStringLiteral("NoInternetException"));
    QVERIFY2(result.exceptionText().contains(QStringLiteral("receiveTimeout")), qPrintable(result.exceptionText()));
}

void HttpPipelineTest::renewsAndRepeatsWithTheNewToken()
{
    // Expected exchange: users/user with "Bearer old" is refused, refresh_token returns new/r-new,
    // and users/user repeated with "Bearer new" succeeds, giving three recorded requests.
    ScriptedHttpServer server(renewalBackend(Answer { 200, tokenJson("new", "r-new") }));
    HttpFixture fixture(server.baseUrl());
    fixture.put(PreferenceKeys::accessToken, QStringLiteral("old"));
    fixture.put(PreferenceKeys::refreshToken, QStringLiteral("r-old"));

    const auto result = fixture.run<UserResponse>([&] { return getUser(fixture); });
    QVERIFY2(result.isSuccess(), qPrintable(result.exceptionText()));
    QCOMPARE(result.value()->token.accessToken, QStringLiteral("new"));
    QCOMPARE(server.count("refresh_token"), 1);
    QCOMPARE(server.received.size(), 3);
    // The refresh body carries only the stored refresh token.
    QCOMPARE(server.received[1].body, QByteArray(R"({"refreshToken":"r-old"})"));
    // The refresh call is sent without any authorization header.
    QVERIFY(!server.received[1].headers.contains("authorization"));
    QCOMPARE(server.received[2].headers.value("authorization"), QByteArray("Bearer new"));
    QCOMPARE(fixture.get(PreferenceKeys::accessToken), std::optional(QStringLiteral("new")));
    QCOMPARE(fixture.get(PreferenceKeys::refreshToken), std::optional(QStringLiteral("r-new")));
}

// With no stored refresh token the 401 passes straight through as UnauthorizedException and no
// refresh call is made.
void HttpPipelineTest::noRefreshTokenMeansNoRenewal()
{
    ScriptedHttpServer server(renewalBackend(Answer { 200, tokenJson("new", "r-new") }));
    HttpFixture fixture(server.baseUrl());
    fixture.put(PreferenceKeys::accessToken, QStringLiteral("old"));
    const auto result = fixture.run<UserResponse>([&] { return getUser(fixture); });
    QCOMPARE(className(result.exception()), QStringLiteral("UnauthorizedException"));
    QCOMPARE(server.count("refresh_token"), 0);
}

// A wrong password at login is a 401 to a call authenticated by key: the stored session stays
// untouched, and nothing is renewed or repeated.
void HttpPipelineTest::apiKeyCallIsNeverRenewed()
{
    ScriptedHttpServer server(renewalBackend(Answer { 200, tokenJson("new", "r-new") }));
    HttpFixture fixture(server.baseUrl());
    fixture.put(PreferenceKeys::accessToken, QStringLiteral("old"));
    fixture.put(PreferenceKeys::refreshToken, QStringLiteral("r-old"));
    auto login = [&]() -> QCoro::Task<void> {
        ApiRequest request;
        request.request = Endpoints::login;
        request.body
            = LoginRequest { QStringLiteral("d1"), QStringLiteral("a@b.cz"), QStringLiteral("wrong-pass") }.toJson();
        request.options = withXApiKey();
        co_await performRequest(*fixture.client, std::move(request));
    };
    const auto result = fixture.run<void>(std::move(login));
    QCOMPARE(className(result.exception()), QStringLiteral("UnauthorizedException"));
    QCOMPARE(server.count("refresh_token"), 0);
    // Only the login request reached the server.
    QCOMPARE(server.received.size(), 1);
    QCOMPARE(fixture.get(PreferenceKeys::accessToken), std::optional(QStringLiteral("old")));
    QCOMPARE(fixture.get(PreferenceKeys::refreshToken), std::optional(QStringLiteral("r-old")));
}

void HttpPipelineTest::refusedRenewalEndsTheSession()
{
    // The refresh itself is refused with 401 and errorCode 25.
    ScriptedHttpServer server(renewalBackend(Answer { 401, R"({"errorCode":25,"status":401})" }));
    HttpFixture fixture(server.baseUrl());
    fixture.put(PreferenceKeys::accessToken, QStringLiteral("old"));
    fixture.put(PreferenceKeys::refreshToken, QStringLiteral("r-old"));
    // The user record and the push token are seeded to show which keys survive the session's end.
    fixture.put(PreferenceKeys::user, QString::fromLatin1(userJson("old")));
    fixture.put(PreferenceKeys::fcmToken, QStringLiteral("push"));

    const auto result = fixture.run<UserResponse>([&] { return getUser(fixture); });
    QCOMPARE(className(result.exception()), QStringLiteral("UnauthorizedException"));
    const auto* unauthorized = dynamic_cast<const UnauthorizedException*>(result.exception().get());
    // The exception carries the request that failed.
    QVERIFY(unauthorized->failedRequest().has_value());
    QCOMPARE(server.count("refresh_token"), 1);
    // Polled, since clearing the store can finish after the call returns; only fcmToken and
    // hasFinishedOnboarding may remain, so the tokens and user record are gone.
    QTRY_COMPARE(QCoro::waitFor(fixture.store->getKeys()),
        (QStringList { PreferenceKeys::fcmToken, PreferenceKeys::hasFinishedOnboarding }));
}

void HttpPipelineTest::renewalNotFoundIsUnauthorized()
{
    // A 404 from the refresh endpoint is still reported as UnauthorizedException.
    ScriptedHttpServer server(renewalBackend(Answer { 404, R"({"errorCode":12,"status":404})" }));
    HttpFixture fixture(server.baseUrl());
    fixture.put(PreferenceKeys::accessToken, QStringLiteral("old"));
    fixture.put(PreferenceKeys::refreshToken, QStringLiteral("r-old"));
    const auto result = fixture.run<UserResponse>([&] { return getUser(fixture); });
    QCOMPARE(className(result.exception()), QStringLiteral("UnauthorizedException"));
    QCOMPARE(server.count("refresh_token"), 1);
}

void HttpPipelineTest::failedRenewalEndsTheWaitingCall()
{
    // The refresh answers 200 but lacks refreshToken and tokenType, so the token body cannot be
    // decoded.
    ScriptedHttpServer server(renewalBackend(Answer { 200, R"({"accessToken":"only"})" }));
    HttpFixture fixture(server.baseUrl());
    fixture.put(PreferenceKeys::accessToken, QStringLiteral("old"));
    fixture.put(PreferenceKeys::refreshToken, QStringLiteral("r-old"));
    const auto undecodable = fixture.run<UserResponse>([&] { return getUser(fixture); });
    QVERIFY(!undecodable.isSuccess());
    QVERIFY2(undecodable.exceptionText().startsWith(QStringLiteral("Some error: ")),
        qPrintable(undecodable.exceptionText()));
    // The session was not renewed, and nothing was thrown away for an unreadable answer.
    QCOMPARE(fixture.get(PreferenceKeys::refreshToken), std::optional(QStringLiteral("r-old")));
}

// After one renewal, a second 401 on the repeated call is returned rather than renewed again: two
// users/user requests, one refresh.
void HttpPipelineTest::repeatedCallIsRenewedOnlyOnce()
{
    // Renewal hands out a token that the backend refuses all the same.
    ScriptedHttpServer server([](const Received& request) {
        if (request.path.endsWith("refresh_token"))
            return Answer { 200, tokenJson("fresh", "r-fresh") };
        return Answer { 401, QByteArray() };
    });
    HttpFixture fixture(server.baseUrl());
    fixture.put(PreferenceKeys::accessToken, QStringLiteral("old"));
    fixture.put(PreferenceKeys::refreshToken, QStringLiteral("r-old"));
    const auto result = fixture.run<UserResponse>([&] { return getUser(fixture); });
    QCOMPARE(className(result.exception()), QStringLiteral("UnauthorizedException"));
    QCOMPARE(server.count("refresh_token"), 1);
    QCOMPARE(server.count("users/user"), 2);
}

void HttpPipelineTest::concurrentRefusalsShareOneRenewal()
{
    // Counts refused calls; the pointer lets the handler reach the server, which does not yet
    // exist when the handler is built and is assigned right after construction.
    int refused = 0;
    ScriptedHttpServer* serverPointer = nullptr;
    ScriptedHttpServer server([&](const Received& request) {
        if (request.path.endsWith("refresh_token"))
            return Answer { 200, tokenJson("new", "r-new"), "application/json", true };
        if (request.headers.value("authorization") == "Bearer new")
            return Answer { 200, userJson("new") };
        // Once all five calls have been refused, the held refresh answer is released after 200 ms;
        // every call then has to wait on that single renewal.
        if (++refused == 5)
            QTimer::singleShot(200, serverPointer, [&] { serverPointer->release(); });
        return Answer { 401, QByteArray() };
    });
    serverPointer = &server;
    HttpFixture fixture(server.baseUrl());
    fixture.put(PreferenceKeys::accessToken, QStringLiteral("old"));
    fixture.put(PreferenceKeys::refreshToken, QStringLiteral("r-old"));

    std::vector<QCoro::Task<Result<UserResponse>>> calls;
    for (int i = 0; i < 5; ++i)
        calls.push_back(executeSafeAsync<UserResponse>([&] { return getUser(fixture); }));
    for (auto& call : calls) {
        const Result<UserResponse> result = QCoro::waitFor(std::move(call));
        QVERIFY2(result.isSuccess(), qPrintable(result.exceptionText()));
    }
    QCOMPARE(refused, 5);
    // Five refusals but only one refresh request: the waiting calls shared that renewal.
    QCOMPARE(server.count("refresh_token"), 1);
}

void HttpPipelineTest::loginNeverReachesTheLog()
{
    ScriptedHttpServer server([](const Received&) { return Answer { 200, userJson("access-secret") }; });
    HttpFixture fixture(server.baseUrl());
    // Read by withXApiKey, as the x-api-key check below confirms; the variable stays set for the
    // rest of the process.
    qputenv("WIMSY_API_KEY", "api-key-secret");
    const auto result = fixture.run<UserResponse>([&]() -> QCoro::Task<UserResponse> {
        ApiRequest request;
        request.request = Endpoints::login;
        request.body
            = LoginRequest { QStringLiteral("d1"), QStringLiteral("p@x.cz"), QStringLiteral("password-secret") }
                  .toJson();
        request.options = withXApiKey();
        co_return co_await performRequest<UserResponse>(*fixture.client, request, &UserResponse::fromMap);
    });
    QVERIFY2(result.isSuccess(), qPrintable(result.exceptionText()));
    QCOMPARE(server.received[0].headers.value("x-api-key"), QByteArray("api-key-secret"));
    // The log must record the request, URI and status code.
    QVERIFY(fixture.logged(QStringLiteral("*** Request ***")));
    QVERIFY(fixture.logged(
        QStringLiteral("uri: ") + server.baseUrl() + QStringLiteral("wimsy2-controller/v1/users/login")));
    QVERIFY(fixture.logged(QStringLiteral("statusCode: 200")));
    // Besides every secret value and the email, the "headers:" and "data: " labels must not
    // appear, so neither headers nor bodies are logged at all.
    for (const char* secret :
        { "password-secret", "api-key-secret", "access-secret", "r-user", "p@x.cz", "headers:", "data: " })
        QVERIFY2(!fixture.logged(QString::fromLatin1(secret)), secret);
}

QTEST_GUILESS_MAIN(HttpPipelineTest)
#include "HttpPipelineTest.moc"
