/*
 * Posts helpdesk feedback to the development backend and reads every stored entry back through the
 * control path to check what was kept. One account, signed up in initTestCase, posts all entries.
 * Entries pile up across slots, so later slots compare against a count taken before their own
 * request rather than against absolute sizes.
 */
#include "BackendFixture.h"

#include <QJsonArray>
#include <QTest>

using namespace Qt::StringLiterals;

// Feedback from the helpdesk: stored with its picture and log, readable by tests.
class DevBackendFeedbackTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void storedWithLogAndImage();
    void optionalKeysStayAbsent();
    void refused_data();
    void refused();

private:
    // Returns the whole stored feedback list; a reply that is not a JSON array yields an empty
    // one.
    QJsonArray stored();

    BackendFixture m_backend;
    BackendFixture::Session m_session;
};

void DevBackendFeedbackTest::initTestCase()
{
    QString error;
    QVERIFY2(m_backend.start(&error), qPrintable(error));
    m_session = m_backend.signUp(u"feedback@example.com"_s);
    QVERIFY(m_session.isValid());
}

QJsonArray DevBackendFeedbackTest::stored()
{
    return m_backend.http().get(m_backend.control(u"feedback"_s)).json().array();
}

void DevBackendFeedbackTest::storedWithLogAndImage()
{
    // The non-ASCII letter checks that UTF-8 text survives the Base64 round trip.
    const QString log = u"INFO 15.12.26 10:00:00.000 FLOW Ř started\nERROR 15.12.26 10:00:01.000 HTTP failed"_s;
    const QByteArray logBase64 = log.toUtf8().toBase64();
    const QByteArray imageBase64 = QByteArray("\x89PNG\r\n\x1a\n-picture-bytes").toBase64();
    const auto reply = m_backend.http().post(m_backend.api(u"feedback"_s),
        BackendFixture::json(
            { { "message", "The picture freezes" }, { "category", "feedback" }, { "email", "me@example.com" },
                { "image", QString::fromLatin1(imageBase64) }, { "log", QString::fromLatin1(logBase64) } }),
        TestHttpClient::bearer(m_session.accessToken));
    QCOMPARE(reply.status, 200);
    // A successful post answers with an empty body.
    QVERIFY(reply.body.isEmpty());

    const QJsonArray all = stored();
    // Exactly one, because this is the first slot to post feedback.
    QCOMPARE(all.size(), 1);
    const QJsonObject entry = all.first().toObject();
    QCOMPARE(entry.value("userUUID").toString(), m_session.userId);
    QCOMPARE(entry.value("message").toString(), u"The picture freezes"_s);
    QCOMPARE(entry.value("category").toString(), u"feedback"_s);
    QCOMPARE(entry.value("email").toString(), u"me@example.com"_s);
    // The image is stored as the same Base64 text that was sent, compared byte for byte.
    QCOMPARE(entry.value("image").toString().toLatin1(), imageBase64);
    // The stored log is decoded back to text and must equal the original.
    QCOMPARE(QString::fromUtf8(QByteArray::fromBase64(entry.value("log").toString().toLatin1())), log);
}

void DevBackendFeedbackTest::optionalKeysStayAbsent()
{
    // Count taken first, since earlier slots have already stored entries.
    const qsizetype before = stored().size();
    QCOMPARE(m_backend.http()
                 .post(m_backend.api(u"feedback"_s),
                     BackendFixture::json({ { "message", "Short" }, { "category", "feedback" } }),
                     TestHttpClient::bearer(m_session.accessToken))
                 .status,
        200);
    const QJsonArray all = stored();
    QCOMPARE(all.size(), before + 1);
    // The newest entry is appended at the end of the list.
    const QJsonObject entry = all.last().toObject();
    // Keys left out of the request are not stored at all, not even as empty or null values.
    QVERIFY(!entry.contains("email"));
    QVERIFY(!entry.contains("image"));
    QVERIFY(!entry.contains("log"));
}

void DevBackendFeedbackTest::refused_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("errorCode");

    // Only the missing sign-in gives 401, code 41; every malformed body gives 400, code 17.
    QTest::newRow("not signed in") << QByteArray(R"({"message":"m","category":"feedback"})") << false << 401 << 41;
    QTest::newRow("no message") << QByteArray(R"({"category":"feedback"})") << true << 400 << 17;
    QTest::newRow("message not text") << QByteArray(R"({"message":42,"category":"feedback"})") << true << 400 << 17;
    QTest::newRow("log not Base64") << QByteArray(R"({"message":"m","category":"feedback","log":"not base64!"})")
                                    << true << 400 << 17;
    // Six characters, not a multiple of four, so Base64 without padding is refused.
    QTest::newRow("image without padding")
        << QByteArray(R"({"message":"m","category":"feedback","image":"QUJDRA"})") << true << 400 << 17;
}

void DevBackendFeedbackTest::refused()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, signedIn);
    QFETCH(int, status);
    QFETCH(int, errorCode);
    const qsizetype before = stored().size();
    const auto reply = m_backend.http().post(m_backend.api(u"feedback"_s), body,
        signedIn ? TestHttpClient::bearer(m_session.accessToken) : TestHttpClient::Headers());
    QCOMPARE(BackendFixture::errorOf(reply), BackendFixture::expectedError(status, errorCode));
    // A refused request must not add an entry.
    QCOMPARE(stored().size(), before);
}

QTEST_GUILESS_MAIN(DevBackendFeedbackTest)
#include "DevBackendFeedbackTest.moc"
