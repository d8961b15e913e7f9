/*
 * Starts a backend with two accounts, an owner and a stranger. It checks a subject's create, list,
 * update and delete cycle, a picture's upload and serving with its size limit and refusals, and
 * that the stranger gets an error on each owner route while the owner's subject stays intact. The
 * slots share the backend and both sessions, and subjects accumulate across slots.
 * subjectLifecycle expects an empty list, so it relies on QTest running slots in declaration
 * order.
 */
#include "BackendFixture.h"

#include <QJsonArray>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A complete 1×1 PNG picture.
QByteArray tinyPng()
{
    return QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==");
}

} // namespace

// Subjects of a group, their pictures, and that nobody reaches another account's subjects.
class DevBackendSubjectsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void subjectLifecycle();
    void pictureRoundTripThroughTheAvatarUrl();
    void pictureErrors_data();
    void pictureErrors();
    void otherAccountsSubjectsAreOutOfReach_data();
    void otherAccountsSubjectsAreOutOfReach();

private:
    BackendFixture m_backend;
    // Creates the subjects that every slot checks.
    BackendFixture::Session m_owner;
    // Another account, used only to send requests against the owner's resources.
    BackendFixture::Session m_stranger;
};

void DevBackendSubjectsTest::initTestCase()
{
    QString error;
    QVERIFY2(m_backend.start(&error), qPrintable(error));
    m_owner = m_backend.signUp(u"owner@example.com"_s);
    m_stranger = m_backend.signUp(u"stranger@example.com"_s);
    QVERIFY(m_owner.isValid() && m_stranger.isValid());
}

void DevBackendSubjectsTest::subjectLifecycle()
{
    auto& http = m_backend.http();
    const auto auth = TestHttpClient::bearer(m_owner.accessToken);
    const QUrl list = m_backend.api(u"groups/%1/subjects"_s.arg(m_owner.groupId));
    // A new account's group has no subjects, and the body is literally an empty JSON array.
    QCOMPARE(http.get(list, auth).body, QByteArray("[]"));

    const auto created
        = http.post(list, BackendFixture::json({ { "name", "Zoe" }, { "avatarType", "DEFAULT_2" } }), auth);
    QCOMPARE(created.status, 200);
    const QString zoe = created.json().object().value("uuid").toString();
    // Comparing bytes pins both the key order and the absence of any extra field.
    const QByteArray expected = R"({"uuid":")" + zoe.toUtf8() + R"(","name":"Zoe","avatarType":"DEFAULT_2"})";
    QCOMPARE(created.body, expected);
    // The helper is given a lowercase avatar type. The list below shows it stored unchanged.
    const QString adam = m_backend.createSubject(m_owner, u"Adam"_s, u"default_3"_s);
    QVERIFY(!adam.isEmpty());

    // Creation order; the avatar type is stored as sent, whatever its spelling.
    const QJsonArray subjects = http.get(list, auth).json().array();
    // Zoe was created first and is listed first.
    QCOMPARE(subjects.size(), 2);
    QCOMPARE(subjects[0].toObject().value("uuid").toString(), zoe);
    QCOMPARE(subjects[1].toObject().value("avatarType").toString(), u"default_3"_s);

    const auto updated = http.put(m_backend.api(u"subjects/"_s + adam),
        BackendFixture::json({ { "name", "Adam Jr." }, { "avatarType", "CUSTOMIZABLE" } }), auth);
    QCOMPARE(updated.status, 200);
    // The update answers with the whole stored subject.
    QCOMPARE(updated.json().object(),
        QJsonObject({ { "uuid", adam }, { "name", "Adam Jr." }, { "avatarType", "CUSTOMIZABLE" } }));

    QCOMPARE(http.remove(m_backend.api(u"subjects/"_s + zoe), {}, auth).status, 200);
    const QJsonArray remaining = http.get(list, auth).json().array();
    QCOMPARE(remaining.size(), 1);
    QCOMPARE(remaining[0].toObject().value("name").toString(), u"Adam Jr."_s);
    // Deleting the same uuid again is refused as not found.
    QCOMPARE(BackendFixture::errorOf(http.remove(m_backend.api(u"subjects/"_s + zoe), {}, auth)),
        BackendFixture::expectedError(404, 20));
}

void DevBackendSubjectsTest::pictureRoundTripThroughTheAvatarUrl()
{
    auto& http = m_backend.http();
    const auto auth = TestHttpClient::bearer(m_owner.accessToken);
    const QString subject = m_backend.createSubject(m_owner, u"Pia"_s, u"CUSTOMIZABLE"_s);
    QVERIFY(!subject.isEmpty());

    // The station's avatar URL keeps the base URL's final slash before "/wimsy2-controller".
    const QUrl avatarUrl(m_backend.process().baseUrl().toString() + u"/wimsy2-controller/v1/images/"_s + subject);
    QVERIFY(avatarUrl.path().startsWith(u"//"_s));
    QCOMPARE(BackendFixture::errorOf(http.get(avatarUrl, auth)), BackendFixture::expectedError(404, 33));

    // Declared as JPEG, but the bytes say PNG: the bytes decide what it is served as.
    const auto uploaded
        = http.postFile(m_backend.api(u"images/"_s + subject), u"file"_s, u"pia.jpg"_s, "image/jpeg", tinyPng(), auth);
    QCOMPARE(uploaded.status, 200);
    const auto downloaded = http.get(avatarUrl, auth);
    QCOMPARE(downloaded.status, 200);
    QCOMPARE(downloaded.body, tinyPng());
    QCOMPARE(downloaded.header("Content-Type"), QByteArray("image/png"));
    QCOMPARE(downloaded.header("X-Content-Type-Options"), QByteArray("nosniff"));

    // A second upload replaces the picture.
    const QByteArray jpeg = QByteArray("\xff\xd8\xff\xe0", 4) + QByteArray(100, 'j');
    QCOMPARE(
        http.postFile(m_backend.api(u"images/"_s + subject), u"file"_s, u"b.jpg"_s, "image/jpeg", jpeg, auth).status,
        200);
    const auto replaced = http.get(m_backend.api(u"images/"_s + subject), auth);
    QCOMPARE(replaced.body, jpeg);
    QCOMPARE(replaced.header("Content-Type"), QByteArray("image/jpeg"));

    // Without the bearer header the picture is not served.
    QCOMPARE(BackendFixture::errorOf(http.get(avatarUrl)), BackendFixture::expectedError(401, 41));
}

void DevBackendSubjectsTest::pictureErrors_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("errorCode");

    // The limit is 10 × 1024 × 1024 = 10485760 bytes. Exactly that many is accepted, and 10485761
    // is refused. Rows expecting 200 leave errorCode at 0, unused.
    QTest::newRow("exactly the limit") << u"file"_s << qint64(10 * 1024 * 1024) << 200 << 0;
    QTest::newRow("one byte over the limit") << u"file"_s << qint64(10 * 1024 * 1024 + 1) << 413 << 42;
    QTest::newRow("wrong field name") << u"picture"_s << qint64(100) << 400 << 17;
    QTest::newRow("empty file") << u"file"_s << qint64(0) << 400 << 17;
}

void DevBackendSubjectsTest::pictureErrors()
{
    QFETCH(QString, field);
    QFETCH(qint64, size);
    QFETCH(int, status);
    QFETCH(int, errorCode);
    const auto auth = TestHttpClient::bearer(m_owner.accessToken);
    // A fresh subject per row, so a picture stored by an earlier row cannot satisfy the not-found
    // check.
    const QString subject = m_backend.createSubject(m_owner, u"Limit"_s, u"CUSTOMIZABLE"_s);
    QVERIFY(!subject.isEmpty());
    // Valid PNG bytes are padded with zero bytes up to size. For example, the 10485760 row pads to
    // exactly 10485760 bytes, and the 0 row sends an empty file.
    QByteArray data = size > 0 ? tinyPng() : QByteArray();
    if (size > data.size())
        data.append(QByteArray(size - data.size(), '\0'));
    const auto reply = m_backend.http().postFile(
        m_backend.api(u"images/"_s + subject), field, u"big.png"_s, "image/png", data, auth);
    if (status == 200) {
        QCOMPARE(reply.status, 200);
        // The stored picture comes back at the uploaded length.
        QCOMPARE(m_backend.http().get(m_backend.api(u"images/"_s + subject), auth).body.size(), size);
        return;
    }
    QCOMPARE(BackendFixture::errorOf(reply), BackendFixture::expectedError(status, errorCode));
    // Nothing of a refused upload is kept.
    QCOMPARE(BackendFixture::errorOf(m_backend.http().get(m_backend.api(u"images/"_s + subject), auth)),
        BackendFixture::expectedError(404, 33));
}

void DevBackendSubjectsTest::otherAccountsSubjectsAreOutOfReach_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("pathTemplate");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("errorCode");

    // Group routes expect one error code and subject routes another. The clips row carries the
    // subject in a query string.
    QTest::newRow("list of another group")
        << QByteArray("GET") << u"groups/{group}/subjects"_s << QByteArray() << 404 << 3;
    QTest::newRow("create in another group") << QByteArray("POST") << u"groups/{group}/subjects"_s
                                             << QByteArray(R"({"name":"X","avatarType":"DEFAULT_1"})") << 404 << 3;
    QTest::newRow("update") << QByteArray("PUT") << u"subjects/{subject}"_s
                            << QByteArray(R"({"name":"X","avatarType":"DEFAULT_1"})") << 404 << 20;
    QTest::newRow("delete") << QByteArray("DELETE") << u"subjects/{subject}"_s << QByteArray() << 404 << 20;
    QTest::newRow("picture") << QByteArray("GET") << u"images/{subject}"_s << QByteArray() << 404 << 20;
    QTest::newRow("clips") << QByteArray("GET") << u"subject/video/all?subject.uuid={subject}"_s << QByteArray() << 404
                           << 20;
    QTest::newRow("devices of another group")
        << QByteArray("GET") << u"groups/{group}/devices"_s << QByteArray() << 404 << 3;
}

void DevBackendSubjectsTest::otherAccountsSubjectsAreOutOfReach()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, pathTemplate);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(int, errorCode);
    // static, so the subject is created on the first row only. Every row then targets the same
    // subject, and the owner's list does not grow per row.
    static const QString ownersSubject = m_backend.createSubject(m_owner, u"Private"_s);
    QVERIFY(!ownersSubject.isEmpty());
    QString path = pathTemplate;
    path.replace(u"{group}"_s, m_owner.groupId).replace(u"{subject}"_s, ownersSubject);
    // The path is appended as text to the API root, so QUrl parses the clips row's "?" as the
    // start of a query.
    const QUrl url = QUrl(m_backend.api(QString()).toString() + path);
    // Each request carries the stranger's bearer, so only ownership separates it from a valid
    // request.
    const auto reply = m_backend.http().send(method, url, body, TestHttpClient::bearer(m_stranger.accessToken));
    QCOMPARE(BackendFixture::errorOf(reply), BackendFixture::expectedError(status, errorCode));

    // The owner's subject is untouched.
    const QJsonArray subjects = m_backend.http()
                                    .get(m_backend.api(u"groups/%1/subjects"_s.arg(m_owner.groupId)),
                                        TestHttpClient::bearer(m_owner.accessToken))
                                    .json()
                                    .array();
    bool found = false;
    // Both uuid and the original name must match, so a rename by the stranger's PUT would fail the
    // check.
    for (const auto& subject : subjects)
        found = found
            || (subject.toObject().value("uuid") == ownersSubject && subject.toObject().value("name") == u"Private"_s);
    QVERIFY(found);
}

QTEST_GUILESS_MAIN(DevBackendSubjectsTest)
#include "DevBackendSubjectsTest.moc"
