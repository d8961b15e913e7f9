/*
 * Drives a running development backend with requests it must refuse, and checks each refusal.
 * initTestCase starts one backend and creates the account and the single subject that every later
 * test reuses. The data-driven tests send malformed JSON bodies, unknown paths and methods, an
 * oversized body, and broken HTTP written as raw bytes over TLS through rawExchange. QtTest runs
 * the slots in declaration order. So refusedRequestsWriteNothing can count on the earlier refusals
 * having left exactly one subject, and stillServingAfterwards checks last that the process came
 * through all of them.
 */
#include "BackendFixture.h"

#include <QJsonArray>
#include <QSslSocket>
#include <QTest>

using namespace Qt::StringLiterals;

// Requests the backend must refuse with an error body, without crashing and without keeping anything
// of them.
class DevBackendMalformedTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void malformedBodies_data();
    void malformedBodies();
    void unknownResources_data();
    void unknownResources();
    void oversizedBodyIsRefused();
    void brokenHttp_data();
    void brokenHttp();
    void refusedRequestsWriteNothing();
    void stillServingAfterwards();

private:
    // Sends raw bytes over TLS and returns everything the backend answers until it closes the connection.
    QByteArray rawExchange(const QByteArray& request);

    // Started once in initTestCase and shared by every test; its process stays up for the whole
    // run.
    BackendFixture m_backend;
    // The signed-up account. Its group, device and access token fill the path placeholders and
    // bearer headers below.
    BackendFixture::Session m_session;
    // Id of the only subject the account holds, named "Solid"; refusedRequestsWriteNothing checks
    // that this name is unchanged.
    QString m_subject;
};

void DevBackendMalformedTest::initTestCase()
{
    QString error;
    // On failure the fixture's error text becomes the test message; every other test needs the
    // running backend.
    QVERIFY2(m_backend.start(&error), qPrintable(error));
    m_session = m_backend.signUp(u"malformed@example.com"_s);
    QVERIFY(m_session.isValid());
    m_subject = m_backend.createSubject(m_session, u"Solid"_s);
    QVERIFY(!m_subject.isEmpty());
}

void DevBackendMalformedTest::malformedBodies_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("bearer");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("messagePart");

    const QByteArray post("POST");
    const QByteArray put("PUT");
    // Each row holds the HTTP method and an API path with optional {group}, {device} or {subject}
    // placeholders. It also says whether to authenticate with the session's bearer token instead
    // of the backend key, and gives the raw body and a piece of text the error message must
    // contain.
    QTest::newRow("not JSON") << post << u"users/login"_s << false << QByteArray("{\"deviceUUID\":")
                              << u"not valid JSON"_s;
    QTest::newRow("empty body") << post << u"users/login"_s << false << QByteArray() << u"not valid JSON"_s;
    QTest::newRow("array instead of object")
        << post << u"users/login"_s << false << QByteArray("[]") << u"JSON object"_s;
    // The bytes 0xFF and 0xFE never occur in UTF-8, so the body is refused as JSON even though its
    // structure is well formed.
    QTest::newRow("invalid UTF-8") << post << u"users/login"_s << false
                                   << QByteArray("{\"deviceUUID\":\"\xff\xfe\",\"username\":\"a\",\"password\":\"b\"}")
                                   << u"not valid JSON"_s;
    QTest::newRow("missing password") << post << u"users/login"_s << false
                                      << QByteArray(R"({"deviceUUID":"d","username":"u"})") << u"\"password\""_s;
    QTest::newRow("null device") << post << u"users/login"_s << false
                                 << QByteArray(R"({"deviceUUID":null,"username":"u","password":"p"})")
                                 << u"\"deviceUUID\""_s;
    QTest::newRow("password as number") << post << u"users/login"_s << false
                                        << QByteArray(R"({"deviceUUID":"d","username":"u","password":12345678})")
                                        << u"\"password\""_s;
    QTest::newRow("registration without isMocAnonymousUser")
        << post << u"users/register/free"_s << false
        << QByteArray(
               R"({"deviceUUID":"d","username":"u@x.io","password":"p","isNewsletterAllowed":false,"hasAppSpecificContent":false})")
        << u"\"isMocAnonymousUser\""_s;
    QTest::newRow("registration with text for a boolean")
        << post << u"users/register/free"_s << false
        << QByteArray(
               R"({"deviceUUID":"d","username":"u@x.io","password":"p","isNewsletterAllowed":"no","hasAppSpecificContent":false,"isMocAnonymousUser":false})")
        << u"\"isNewsletterAllowed\""_s;
    QTest::newRow("device without name") << post << u"devices"_s << false << QByteArray(R"({"deviceType":"t"})")
                                         << u"\"name\""_s;
    QTest::newRow("capabilities as object")
        << post << u"devices"_s << false << QByteArray(R"({"deviceType":"t","name":"n","capabilities":{}})")
        << u"\"capabilities\""_s;
    QTest::newRow("refresh without token")
        << post << u"refresh_token"_s << false << QByteArray("{}") << u"\"refreshToken\""_s;
    QTest::newRow("subject without avatar")
        << post << u"groups/{group}/subjects"_s << true << QByteArray(R"({"name":"n"})") << u"\"avatarType\""_s;
    // 300 repeated characters give a name refused for its length; refusedRequestsWriteNothing uses
    // the same length for an update.
    QTest::newRow("subject name too long")
        << post << u"groups/{group}/subjects"_s << true
        << QByteArray(R"({"name":")" + QByteArray(300, 'n') + R"(","avatarType":"DEFAULT_1"})") << u"too long"_s;
    QTest::newRow("consume without code")
        << post << u"pairing_codes/consume"_s << false << QByteArray(R"({"deviceUUID":"d"})") << u"\"code\""_s;
    QTest::newRow("topics not a list") << post << u"notifications/subscribe_group_broadcast"_s << true
                                       << QByteArray(R"({"fcmToken":"t","groupBroadcastTopics":"all"})")
                                       << u"\"groupBroadcastTopics\""_s;
    QTest::newRow("topics with a number")
        << post << u"notifications/subscribe_group_broadcast"_s << true
        << QByteArray(R"({"fcmToken":"t","groupBroadcastTopics":["a",1]})") << u"\"groupBroadcastTopics\""_s;
    QTest::newRow("rename without name") << put << u"devices/{device}"_s << true << QByteArray("{}") << u"\"name\""_s;
    QTest::newRow("delete clips without list")
        << QByteArray("DELETE") << u"subject/video"_s << true << QByteArray("{}") << u"\"objectUuids\""_s;
    // A JSON body is sent where a multipart upload is expected.
    QTest::newRow("picture not multipart")
        << post << u"images/{subject}"_s << true << QByteArray(R"({"file":"x"})") << u"multipart"_s;
}

void DevBackendMalformedTest::malformedBodies()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(bool, bearer);
    QFETCH(QByteArray, body);
    QFETCH(QString, messagePart);
    // QString::replace returns the string itself, so the three calls chain; a path without
    // placeholders is left as it is.
    path.replace(u"{group}"_s, m_session.groupId)
        .replace(u"{device}"_s, m_session.deviceId)
        .replace(u"{subject}"_s, m_subject);
    // Rows marked bearer go to endpoints that need the signed-in session; the others send the
    // backend key.
    TestHttpClient::Headers headers = bearer ? TestHttpClient::bearer(m_session.accessToken) : m_backend.key();
    const auto reply = m_backend.http().send(method, m_backend.api(path), body, headers);
    // Every row must end in status 400 with error code 17; the message check below is what tells
    // the rows apart.
    QCOMPARE(BackendFixture::errorOf(reply), BackendFixture::expectedError(400, 17));
    const QString message = reply.json().object().value("message").toString();
    // The message is also the failure text, so a mismatch shows what the backend actually said.
    QVERIFY2(message.contains(messagePart), qPrintable(message));
}

void DevBackendMalformedTest::unknownResources_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("errorCode");

    // The paths here are relative to the server root, not to the API. A method the path does not
    // accept gets 405 with 17; the other rows get 404 with 404.
    QTest::newRow("unknown path") << QByteArray("GET") << u"wimsy2-controller/v1/nothing/here"_s << 404 << 404;
    QTest::newRow("outside the API") << QByteArray("GET") << u"index.html"_s << 404 << 404;
    QTest::newRow("wrong method") << QByteArray("PATCH") << u"wimsy2-controller/v1/users/user"_s << 405 << 17;
    // The test-control routes cannot be reached under the API prefix.
    QTest::newRow("test control is not the API")
        << QByteArray("GET") << u"wimsy2-controller/v1/testcontrol/feedback"_s << 404 << 404;
}

void DevBackendMalformedTest::unknownResources()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(int, errorCode);
    // Resolving against baseUrl instead of using api() lets rows reach paths outside the API
    // prefix. The bearer token keeps missing authentication from being the reason for the refusal.
    const auto reply = m_backend.http().send(
        method, m_backend.process().baseUrl().resolved(QUrl(path)), {}, TestHttpClient::bearer(m_session.accessToken));
    QCOMPARE(BackendFixture::errorOf(reply), BackendFixture::expectedError(status, errorCode));
}

void DevBackendMalformedTest::oversizedBodyIsRefused()
{
    // Above the 16 MiB request limit: read and dropped, then answered, so the client sees the 413.
    const QByteArray huge = R"({"message":")" + QByteArray(17 * 1024 * 1024, 'a') + R"(","category":"feedback"})";
    // The message alone is 17 * 1024 * 1024 = 17,825,792 characters, already above the 16,777,216
    // bytes of 16 MiB.
    const auto reply
        = m_backend.http().post(m_backend.api(u"feedback"_s), huge, TestHttpClient::bearer(m_session.accessToken));
    // The expected result is status 413 with error code 42, the same pair that the 100-continue
    // row of brokenHttp expects.
    QCOMPARE(BackendFixture::errorOf(reply), BackendFixture::expectedError(413, 42));
    // The test-control feedback listing stays "[]", so the refused body left no feedback entry
    // behind.
    QCOMPARE(m_backend.http().get(m_backend.control(u"feedback"_s)).body, QByteArray("[]"));
}

QByteArray DevBackendMalformedTest::rawExchange(const QByteArray& request)
{
    // Raw bytes are needed because the brokenHttp rows are requests an HTTP client would not send
    // as written.
    QSslSocket socket;
    socket.setSslConfiguration(m_backend.process().sslConfiguration());
    socket.connectToHostEncrypted(m_backend.process().baseUrl().host(), quint16(m_backend.process().baseUrl().port()));
    // If TLS fails, the error text is returned as the answer, so the caller's status-line check
    // fails and prints it.
    if (!socket.waitForEncrypted(30000))
        return "no TLS connection: " + socket.errorString().toUtf8();
    socket.write(request);
    QByteArray answer;
    // Reads until the backend closes the connection or 30 seconds pass without data. The refusals
    // are expected to close the connection, as brokenHttp checks with "Connection: close".
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(30000))
        answer += socket.readAll();
    // Picks up any bytes that arrived together with the close, after the loop stopped waiting.
    answer += socket.readAll();
    return answer;
}

void DevBackendMalformedTest::brokenHttp_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("statusLine");
    QTest::addColumn<int>("errorCode");

    // Each row holds the raw request, the exact status line that must come first, and the error
    // code expected in the JSON body.
    QTest::newRow("garbage request line")
        << QByteArray("HELLO\r\n\r\n") << QByteArray("HTTP/1.1 400 Bad Request") << 17;
    QTest::newRow("absolute target") << QByteArray("GET http://x/ HTTP/1.1\r\nHost: x\r\n\r\n")
                                     << QByteArray("HTTP/1.1 400 Bad Request") << 17;
    QTest::newRow("unknown version") << QByteArray("GET / HTTP/2.0\r\n\r\n")
                                     << QByteArray("HTTP/1.1 505 HTTP Version Not Supported") << 17;
    QTest::newRow("header without colon")
        << QByteArray("GET / HTTP/1.1\r\nHost x\r\n\r\n") << QByteArray("HTTP/1.1 400 Bad Request") << 17;
    // Content-Length is given twice, with different values.
    QTest::newRow("two different lengths")
        << QByteArray("POST /wimsy2-controller/v1/devices HTTP/1.1\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\n{}")
        << QByteArray("HTTP/1.1 400 Bad Request") << 17;
    QTest::newRow("negative length") << QByteArray("POST /x HTTP/1.1\r\nContent-Length: -5\r\n\r\n")
                                     << QByteArray("HTTP/1.1 400 Bad Request") << 17;
    QTest::newRow("chunked body") << QByteArray(
        "POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n")
                                  << QByteArray("HTTP/1.1 411 Length Required") << 17;
    // 70 * 1024 = 71,680 bytes go into a single header value.
    QTest::newRow("headers too large") << QByteArray(
        "GET / HTTP/1.1\r\nX-Big: " + QByteArray(70 * 1024, 'b') + "\r\n\r\n")
                                       << QByteArray("HTTP/1.1 431 Request Header Fields Too Large") << 17;
    // Only the headers are sent. A declared length of 999,999,999 with Expect: 100-continue must
    // be answered with 413 and 42 straight away, without waiting for a body that never comes.
    QTest::newRow("oversized with 100-continue") << QByteArray(
        "POST /wimsy2-controller/v1/feedback HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 999999999\r\n\r\n")
                                                 << QByteArray("HTTP/1.1 413 Payload Too Large") << 42;
}

void DevBackendMalformedTest::brokenHttp()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, statusLine);
    QFETCH(int, errorCode);
    const QByteArray answer = rawExchange(request);
    // The first 200 bytes of the answer become the failure text.
    QVERIFY2(answer.startsWith(statusLine + "\r\n"), answer.left(200).constData());
    QVERIFY(answer.contains("Connection: close\r\n"));
    // The body starts after the first blank line, at indexOf("\r\n\r\n") + 4. A body that does not
    // parse gives an empty object, and the comparisons below then fail.
    const QJsonObject body = QJsonDocument::fromJson(answer.mid(answer.indexOf("\r\n\r\n") + 4)).object();
    QCOMPARE(body.value("errorCode").toInt(), errorCode);
    // The body's status must match the status line: "HTTP/1.1 400 Bad Request" split on spaces
    // gives "400" at index 1, so 400.
    QCOMPARE(body.value("status").toInt(), statusLine.split(' ').at(1).toInt());
}

void DevBackendMalformedTest::refusedRequestsWriteNothing()
{
    auto& http = m_backend.http();
    const auto auth = TestHttpClient::bearer(m_session.accessToken);
    // A subject update that fails validation after the subject was found leaves it as it was.
    const auto refused = http.put(m_backend.api(u"subjects/"_s + m_subject),
        BackendFixture::json({ { "name", QString(300, u'x') }, { "avatarType", "DEFAULT_2" } }), auth);
    // 300 characters is the length refused in the "subject name too long" row; here it goes
    // through the update of an existing subject instead.
    QCOMPARE(refused.status, 400);
    const QJsonArray subjects
        = http.get(m_backend.api(u"groups/%1/subjects"_s.arg(m_session.groupId)), auth).json().array();
    // There is still exactly one subject, the one from initTestCase, and it keeps its first name.
    QCOMPARE(subjects.size(), 1);
    QCOMPARE(subjects.first().toObject().value("name").toString(), u"Solid"_s);

    // A clip request refused for its count adds no clip.
    QCOMPARE(http.post(m_backend.control(u"subjects/%1/clips"_s.arg(m_subject)), R"({"count":0})").status, 400);
    // The account's clip count listing stays "[]": the count of 0 sent to the test-control clips
    // route was refused and added nothing.
    QCOMPARE(http.get(m_backend.api(u"subject/video/count"_s), auth).body, QByteArray("[]"));
}

void DevBackendMalformedTest::stillServingAfterwards()
{
    const auto reply
        = m_backend.http().get(m_backend.api(u"users/user"_s), TestHttpClient::bearer(m_session.accessToken));
    // Runs last in declaration order, after every malformed request and broken connection above.
    QCOMPARE(reply.status, 200);
    // Besides answering, the backend process must still be running.
    QVERIFY(m_backend.process().isRunning());
}

QTEST_GUILESS_MAIN(DevBackendMalformedTest)
#include "DevBackendMalformedTest.moc"
