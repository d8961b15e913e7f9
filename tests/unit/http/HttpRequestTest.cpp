/*
 * Tests the layer that builds HTTP calls and maps failures to exceptions. buildPath fills path
 * templates, and callFor turns an ApiRequest into an HttpCall with method, path, encoded query,
 * headers, body and send timeout. classifyHttpFailure maps an HttpFailure plus the endpoint to one
 * of the exception types, and the header helpers produce request ids, the user agent and
 * authorization values. requestIdAndHeaders sets the application name, the version and an
 * environment variable, so later tests in the same process see those values.
 */
#include "backend/http/AuthHeaders.h"
#include "backend/http/Endpoints.h"
#include "backend/http/exceptions/BadResponseException.h"
#include "backend/http/exceptions/GeneralException.h"
#include "backend/http/exceptions/NotFoundException.h"
#include "backend/http/exceptions/ServerErrorException.h"
#include "backend/http/HttpClientSetup.h"
#include "backend/http/PerformRequest.h"
#include "core/exceptions/NoInternetException.h"
#include "core/exceptions/UnauthorizedException.h"

#include <QRegularExpression>
#include <QtTest>

using Json = nlohmann::ordered_json;

class HttpRequestTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void buildsPath_data();
    void buildsPath();
    void callCarriesMethodBasePathAndSendTimeout();
    void classifiesFailures_data();
    void classifiesFailures();
    void requestIdAndHeaders();
    void methodsAndEndpoints();
};

void HttpRequestTest::buildsPath_data()
{
    QTest::addColumn<QString>("basePath");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QString>("expected");
    // A placeholder with no matching parameter is left as written, and a parameter with no
    // matching placeholder is ignored.
    const QString devices = QStringLiteral("wimsy2-controller/v1/devices/{deviceId}");
    QTest::newRow("filled") << devices << QVariantMap { { "deviceId", "abc" } }
                            << QStringLiteral("wimsy2-controller/v1/devices/abc");
    QTest::newRow("no parameter stays") << devices << QVariantMap {} << devices;
    QTest::newRow("other parameter only") << devices << QVariantMap { { "groupId", "g" } } << devices;
    // Each value is percent-encoded as a single path segment, so "/", "?", "#" and space cannot
    // split the path or start a query or fragment: "../a/b?c#d e" becomes
    // "..%2Fa%2Fb%3Fc%23d%20e".
    QTest::newRow("one segment") << devices << QVariantMap { { "deviceId", "../a/b?c#d e" } }
                                 << QStringLiteral("wimsy2-controller/v1/devices/..%2Fa%2Fb%3Fc%23d%20e");
    // Non-ASCII values are encoded as their UTF-8 bytes: "ř" becomes %C5%99.
    QTest::newRow("two") << QStringLiteral("d/{deviceId}/{groupId}")
                         << QVariantMap { { "deviceId", "1" }, { "groupId", "ř" } } << QStringLiteral("d/1/%C5%99");
    // Filled values are not scanned again. The value "{b}" is encoded to %7Bb%7D and is not then
    // replaced by b's value x.
    QTest::newRow("brace in value") << QStringLiteral("s/{a}/{b}") << QVariantMap { { "a", "{b}" }, { "b", "x" } }
                                    << QStringLiteral("s/%7Bb%7D/x");
}

void HttpRequestTest::buildsPath()
{
    QFETCH(QString, basePath);
    QFETCH(QVariantMap, parameters);
    QFETCH(QString, expected);
    // The data column is a QVariantMap because QTest columns need a registered meta-type, while
    // buildPath takes QMap<QString, QString>, so each value is converted with toString.
    QMap<QString, QString> map;
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        map.insert(it.key(), it.value().toString());
    QCOMPARE(buildPath(basePath, map), expected);
}

void HttpRequestTest::callCarriesMethodBasePathAndSendTimeout()
{
    ApiRequest request;
    request.request = Endpoints::getSubjectVideos;
    // Query parameters are encoded in the order given. Space becomes %20 and the comma becomes
    // %2C, while the dot in "subject.uuid" is kept.
    request.queryParameters = ApiRequest::QueryParameters { { "subject.uuid", "s 1" }, { "page", "0" },
        { "size", "20" }, { "sort", "uploadCompletedAt,desc" } };
    request.options = withHeaders({ { "Authorization", "Bearer t" } });
    HttpCall call = callFor(request);
    QCOMPARE(call.method, QStringLiteral("GET"));
    QCOMPARE(call.basePath(), Endpoints::getSubjectVideos.basePath);
    QCOMPARE(call.encodedQuery, QByteArray("subject.uuid=s%201&page=0&size=20&sort=uploadCompletedAt%2Cdesc"));
    // A GET without a body carries no send timeout.
    QCOMPARE(call.sendTimeoutMs, std::nullopt);
    // Header lookup ignores case: "authorization" finds the "Authorization" header set through
    // withHeaders.
    QCOMPARE(call.header("authorization"), std::optional<QByteArray>("Bearer t"));

    ApiRequest rename;
    rename.request = Endpoints::renameDevice;
    rename.pathParameters = QMap<QString, QString> { { "deviceId", "d1" } };
    rename.body = Json { { "name", "Desk" } };
    call = callFor(rename);
    QCOMPARE(call.method, QStringLiteral("PUT"));
    // path holds the filled template, while basePath() keeps the endpoint's unfilled template, the
    // form that mayLogInDetail takes.
    QCOMPARE(call.path, QStringLiteral("wimsy2-controller/v1/devices/d1"));
    QCOMPARE(call.basePath(), QStringLiteral("wimsy2-controller/v1/devices/{deviceId}"));
    // This PUT with a body gets a send timeout of 15000 ms.
    QCOMPARE(call.sendTimeoutMs, std::optional<int>(15000));
    // The body is the compact JSON dump as bytes, held in the QByteArray alternative of the body
    // variant.
    QCOMPARE(std::get<QByteArray>(call.body), QByteArray(R"({"name":"Desk"})"));
}

void HttpRequestTest::classifiesFailures_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("renewal");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("errorCode");

    // The failure kind travels through the data table as an int and is cast back to
    // HttpFailureKind in classifiesFailures.
    const auto network = [](HttpFailureKind kind) { return int(kind); };
    // A status of 0 means no response is attached. An errorCode of -1 means no parsed error
    // response is expected.
    QTest::newRow("connect time-out") << network(HttpFailureKind::connectionTimeout) << 0 << QByteArray() << false
                                      << "NoInternetException" << -1;
    QTest::newRow("send time-out") << network(HttpFailureKind::sendTimeout) << 0 << QByteArray() << false
                                   << "NoInternetException" << -1;
    QTest::newRow("receive time-out") << network(HttpFailureKind::receiveTimeout) << 0 << QByteArray() << false
                                      << "NoInternetException" << -1;
    QTest::newRow("bad certificate") << network(HttpFailureKind::badCertificate) << 0 << QByteArray() << false
                                     << "NoInternetException" << -1;
    QTest::newRow("cancel") << network(HttpFailureKind::cancel) << 0 << QByteArray() << false << "NoInternetException"
                            << -1;
    QTest::newRow("connection error") << network(HttpFailureKind::connectionError) << 0 << QByteArray() << false
                                      << "NoInternetException" << -1;
    // An unknown failure becomes GeneralException rather than NoInternetException. When a response
    // is attached, its error code is still parsed, even with status 200.
    QTest::newRow("unknown") << network(HttpFailureKind::unknown) << 0 << QByteArray() << false << "GeneralException"
                             << -1;
    QTest::newRow("unknown with body") << network(HttpFailureKind::unknown) << 200
                                       << QByteArray(R"({"errorCode":8,"status":500})") << false << "GeneralException"
                                       << 8;
    const int bad = int(HttpFailureKind::badResponse);
    const QByteArray expired = R"({"errorCode":22,"status":400})";
    QTest::newRow("400 with body") << bad << 400 << expired << false << "BadResponseException" << 22;
    // A body that is valid JSON but not an object yields no error response.
    QTest::newRow("400 text body") << bad << 400 << QByteArray("\"oops\"") << false << "BadResponseException" << -1;
    // Both 401 and 403 map to UnauthorizedException, which carries no error response even when the
    // body has one, as in the 403 row.
    QTest::newRow("401") << bad << 401 << QByteArray() << false << "UnauthorizedException" << -1;
    QTest::newRow("403") << bad << 403 << expired << false << "UnauthorizedException" << -1;
    QTest::newRow("404") << bad << 404 << QByteArray(R"({"errorCode":1,"status":404})") << false << "NotFoundException"
                         << 1;
    // A 404 from the token refresh endpoint becomes UnauthorizedException rather than
    // NotFoundException. The renewal column switches the request to refreshToken.
    QTest::newRow("404 on renewal") << bad << 404 << QByteArray(R"({"errorCode":25,"status":404})") << true
                                    << "UnauthorizedException" << -1;
    // These 5xx statuses map to ServerErrorException and keep the body's error code. 509 is left
    // out here and is expected as BadResponseException below.
    for (int status : { 500, 501, 502, 503, 504, 505, 506, 507, 508, 510, 511 })
        QTest::addRow("%d", status) << bad << status << expired << false << "ServerErrorException" << 22;
    // Statuses without a rule of their own fall back to BadResponseException: 509, a 4xx that is
    // not handled above, and a 3xx.
    for (int status : { 509, 402, 409, 418, 512, 301 })
        QTest::addRow("%d", status) << bad << status << QByteArray() << false << "BadResponseException" << -1;
    // The attempt limit is its own failure, whatever code its body carries.
    QTest::newRow("429") << bad << 429 << QByteArray(R"({"errorCode":17,"status":429})") << false
                         << "TooManyRequestsException" << 17;
    QTest::newRow("429 without body") << bad << 429 << QByteArray() << false << "TooManyRequestsException" << -1;
}

void HttpRequestTest::classifiesFailures()
{
    QFETCH(int, kind);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, renewal);
    QFETCH(QString, expected);
    QFETCH(int, errorCode);

    HttpFailure failure;
    failure.kind = HttpFailureKind(kind);
    // For network failures the response stays unset, just as a failure without a server reply
    // would have none.
    if (status != 0) {
        HttpResponse response;
        response.status = status;
        response.body = body;
        // Json::parse throws on invalid input, so every body in the table is either empty or valid
        // JSON. "\"oops\"" parses as a JSON string.
        response.data = body.isEmpty() ? Json() : Json::parse(body.toStdString());
        failure.response = response;
    }
    // getUser stands for an ordinary endpoint, and refreshToken triggers the 404 rule for token
    // renewal.
    const Request request = renewal ? Endpoints::refreshToken : Endpoints::getUser;
    const ExceptionPtr exception = classifyHttpFailure(failure, request);
    // Comparing className() lets rows expect TooManyRequestsException without including its
    // header.
    QCOMPARE(QString::fromLatin1(exception->className()), expected);
    // Only BaseException subclasses carry an error response, so the check runs only when the cast
    // succeeds.
    if (const auto* base = dynamic_cast<const BaseException*>(exception.get())) {
        QCOMPARE(base->errorResponse().has_value(), errorCode != -1);
        if (errorCode != -1)
            QCOMPARE(base->errorResponse()->errorCode, errorCode);
    }
    // An UnauthorizedException records the request that failed, matched here by base path.
    if (const auto* unauthorized = dynamic_cast<const UnauthorizedException*>(exception.get())) {
        QVERIFY(unauthorized->failedRequest().has_value());
        QCOMPARE(unauthorized->failedRequest()->basePath, request.basePath);
    }
}

void HttpRequestTest::requestIdAndHeaders()
{
    const QRegularExpression form(QStringLiteral("^linux-[a-zA-Z0-9]{5}$"));
    QSet<QString> seen;
    // Ids must be "linux-" followed by five alphanumeric characters, and repeated calls must
    // differ.
    for (int i = 0; i < 200; ++i) {
        const QString id = generateRequestIdHeader();
        QVERIFY2(form.match(id).hasMatch(), qPrintable(id));
        seen.insert(id);
    }
    // Random draws: 200 ids from 62^5 values all alike would mean a constant.
    QVERIFY(seen.size() > 100);

    // getUserAgent is built from the application name and version set here, then "linux/" and the
    // build number. WIMSY_TEST_BUILD_NUMBER must be defined as a string literal when the test is
    // compiled.
    QCoreApplication::setApplicationName(QStringLiteral("Wimsy Lite"));
    QCoreApplication::setApplicationVersion(QStringLiteral("2.3.4"));
    QCOMPARE(getUserAgent(), QStringLiteral("Wimsy Lite/2.3.4 linux/") + QStringLiteral(WIMSY_TEST_BUILD_NUMBER));

    // An empty token still yields "Bearer " with its trailing space.
    QCOMPARE(createBearerAccessToken(QString()), QStringLiteral("Bearer "));
    QCOMPARE(createBearerAccessToken(QStringLiteral("t")), QStringLiteral("Bearer t"));
    // withXApiKey reads the WIMSY_API_KEY environment variable, so it must be set before the call.
    qputenv("WIMSY_API_KEY", "key-from-deployment");
    QCOMPARE(withXApiKey().header("X-API-Key"), std::optional<QByteArray>("key-from-deployment"));
    // withHeaders adds exactly the headers given and no others, such as a request id or user
    // agent.
    const RequestOptions exact = withHeaders({ { "A", "1" }, { "B", "2" } });
    QCOMPARE(exact.headers.size(), 2);
}

void HttpRequestTest::methodsAndEndpoints()
{
    // Method names are matched without regard to case, and an unsupported name such as TRACE
    // yields nullopt. The enumerator is spelled delete_ because delete is a C++ keyword.
    QCOMPARE(requestMethodFromName(QStringLiteral("dElEtE")), std::optional(RequestMethod::delete_));
    QCOMPARE(requestMethodFromName(QStringLiteral("TRACE")), std::nullopt);
    QCOMPARE(requestMethodName(RequestMethod::patch), QStringLiteral("PATCH"));
    // toString is the method name, a space, then the unfilled base path.
    QCOMPARE(
        Endpoints::deleteDevice.toString(), QStringLiteral("DELETE wimsy2-controller/v1/devices/{deviceId}/{groupId}"));
    QVERIFY(Endpoints::getUser != Endpoints::deleteUser);
    // Request equality compares the method and the base path.
    QCOMPARE(Endpoints::getUser, (Request { RequestMethod::get, QStringLiteral("wimsy2-controller/v1/users/user") }));
}

QTEST_GUILESS_MAIN(HttpRequestTest)
#include "HttpRequestTest.moc"
