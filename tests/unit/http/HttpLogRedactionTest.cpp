/*
 * Checks the helpers that decide how much of an HTTP exchange may be logged. mayLogInDetail takes
 * a method name and a base path and answers whether detail logging is allowed. headerLine,
 * bodyText and uriText each return the text to log, with credential values replaced by "***". Each
 * data slot fills rows, and its twin slot fetches the columns by name and compares one call
 * against the expected value.
 */
#include "backend/http/interceptors/HttpLogRedaction.h"
#include "backend/http/Endpoints.h"

#include <QtTest>

class HttpLogRedactionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void detailByEndpoint_data();
    void detailByEndpoint();
    void masksHeaders();
    void masksJsonBodies_data();
    void masksJsonBodies();
    void masksCredentialQueryValues_data();
    void masksCredentialQueryValues();
};

void HttpLogRedactionTest::detailByEndpoint_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("basePath");
    QTest::addColumn<bool>("detail");
    // Each row is named by the endpoint's toString, so a failing row shows its method and path.
    // The method column comes from requestMethodName, the same spelling a caller would pass in.
    const auto row = [](const Request& request, bool detail) {
        QTest::newRow(qPrintable(request.toString()))
            << requestMethodName(request.method) << request.basePath << detail;
    };
    // Every endpoint in this list is expected to be refused detail logging. Moving an endpoint
    // between this list and the next one changes what reaches the logs.
    for (const Request& secret : { Endpoints::sendFeedback, Endpoints::changePassword, Endpoints::registerFree,
             Endpoints::login, Endpoints::loginApple, Endpoints::loginGoogle, Endpoints::generatePairingCode,
             Endpoints::refreshToken, Endpoints::getSettings, Endpoints::upgradeAnonymous, Endpoints::getUser,
             Endpoints::consumePairingCode, Endpoints::registerDevice, Endpoints::renameDevice, Endpoints::deleteDevice,
             Endpoints::getDevices, Endpoints::updateFcmToken, Endpoints::subjectSubscribe })
        row(secret, false);
    // Every endpoint here is expected to allow detail logging. Together with the previous list,
    // this pins the answer for each endpoint named in the test.
    for (const Request& plain : { Endpoints::deleteUser, Endpoints::getSubjects, Endpoints::getSubjectVideos,
             Endpoints::resetPassword, Endpoints::deletePairingCode, Endpoints::subjectUnsubscribe })
        row(plain, true);
    // The method is matched without regard to case: "post" with the login path still gets false.
    QTest::newRow("lower-case method") << "post" << Endpoints::login.basePath << false;
    // An empty base path, as for a call that did not go through performRequest, matches no
    // endpoint and is allowed detail.
    QTest::newRow("not through performRequest") << "GET" << QString() << true;
}

void HttpLogRedactionTest::detailByEndpoint()
{
    QFETCH(QString, method);
    QFETCH(QString, basePath);
    QFETCH(bool, detail);
    QCOMPARE(HttpLogRedaction::mayLogInDetail(method, basePath), detail);
}

void HttpLogRedactionTest::masksHeaders()
{
    // Only the value of a masked header is replaced; the name is kept, followed by one space. A
    // header outside the masked set, such as x-request-id, passes through unchanged.
    QCOMPARE(HttpLogRedaction::headerLine("Authorization", "Bearer abc"), QStringLiteral("Authorization ***"));
    QCOMPARE(HttpLogRedaction::headerLine("x-api-key", "k"), QStringLiteral("x-api-key ***"));
    QCOMPARE(HttpLogRedaction::headerLine("x-request-id", "linux-abcde"), QStringLiteral("x-request-id linux-abcde"));
}

void HttpLogRedactionTest::masksJsonBodies_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("logged");
    // Only the password value is masked. Key order and the other values are kept, and the output
    // is compact JSON.
    QTest::newRow("login") << QByteArray(R"({"deviceUUID":"d","username":"u","password":"pw"})")
                           << QStringLiteral(R"({"deviceUUID":"d","username":"u","password":"***"})");
    // A masked key whose value is an object is replaced as a whole. The token object with both
    // tokens becomes one "***" rather than being masked field by field.
    QTest::newRow("nested user") << QByteArray(
        R"({"code":"1","user":{"token":{"accessToken":"a","refreshToken":"r"}}})")
                                 << QStringLiteral(R"({"code":"1","user":{"token":"***"}})");
    // Masking reaches into objects inside arrays: credential is masked in each server entry, while
    // user stays.
    QTest::newRow("list of servers") << QByteArray(R"({"turnServers":[{"user":"u","credential":"c"}]})")
                                     << QStringLiteral(R"({"turnServers":[{"user":"u","credential":"***"}]})");
    // Non-string values under masked keys are masked too, so the number 1 becomes "***". A null
    // value stays null, and the unlisted key x passes through unchanged.
    QTest::newRow("every key")
        << QByteArray(R"({"oldPassword":1,"newPassword":"n","apiKey":"k","fcmToken":"f","x":null,"password":null})")
        << QStringLiteral(
               R"({"oldPassword":"***","newPassword":"***","apiKey":"***","fcmToken":"***","x":null,"password":null})");
    // A body that does not parse as JSON is logged exactly as given.
    QTest::newRow("not JSON") << QByteArray("plain text") << QStringLiteral("plain text");
    // String values holding URLs get the same query masking as uriText. The signature value is
    // masked, while expires and the next-page link stay untouched.
    const QByteArray signedList = "{\"content\":[{\"url\":\"https://b.example/clips/c1?expires=99&signature=abc%2Fd\","
                                  "\"name\":\"x\"}],\"next\":\"https://b.example/list?page=2\"}";
    const QString maskedList
        = QStringLiteral("{\"content\":[{\"url\":\"https://b.example/clips/c1?expires=99&signature=***\","
                         "\"name\":\"x\"}],\"next\":\"https://b.example/list?page=2\"}");
    QTest::newRow("signed clip links") << signedList << maskedList;
}

void HttpLogRedactionTest::masksJsonBodies()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, logged);
    QCOMPARE(HttpLogRedaction::bodyText(body), logged);
}

void HttpLogRedactionTest::masksCredentialQueryValues_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("logged");
    const QString base = QStringLiteral("https://backend.example/wimsy2-controller/v1/");
    // The pairingCode value is masked even though it is a plain number.
    QTest::newRow("pairing code") << base + "pairing_codes?pairingCode=12345" << base + "pairing_codes?pairingCode=***";
    // Only the credential parameter changes. The order of the other parameters and their
    // percent-encoding, such as s%201, are kept as given.
    QTest::newRow("among others") << base + "subject/video/all?subjectId=s%201&pairingCode=12345&page=2"
                                  << base + "subject/video/all?subjectId=s%201&pairingCode=***&page=2";
    QTest::newRow("other parameters stay")
        << base + "users/newsletter?newsletterAllowed=true" << base + "users/newsletter?newsletterAllowed=true";
    QTest::newRow("no query") << base + "settings" << base + "settings";
    // The signature is masked whatever its encoded content, and expires stays.
    QTest::newRow("signed clip link") << base + "clips/c1/file?expires=1797385740429&signature=Zm9v%2Bbar"
                                      << base + "clips/c1/file?expires=1797385740429&signature=***";
    // Masking is not tied to the backend host or to one exact parameter name: a differently
    // spelled signature parameter on another host is masked as well.
    QTest::newRow("another service's signature")
        << QStringLiteral("https://store.example/c1.webm?X-Amz-Expires=600&X-Amz-Signature=f00d")
        << QStringLiteral("https://store.example/c1.webm?X-Amz-Expires=600&X-Amz-Signature=***");
}

void HttpLogRedactionTest::masksCredentialQueryValues()
{
    QFETCH(QString, url);
    QFETCH(QString, logged);
    QCOMPARE(HttpLogRedaction::uriText(QUrl(url)), logged);
}

// Runs the tests with a QCoreApplication and no GUI. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(HttpLogRedactionTest)
#include "HttpLogRedactionTest.moc"
