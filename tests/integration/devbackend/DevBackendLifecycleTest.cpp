/*
 * Checks the backend as a process, both started directly and through BackendFixture and
 * DevBackendProcess. runToEnd runs the executable to its end with merged output, which is used for
 * command-line checks, help text and a broken settings file. Other slots start backends to check
 * that data and sessions survive a restart on the same directory and certificates. They also check
 * that temporary data directories are removed unless an environment variable names a folder to
 * keep them in, that plain HTTP binds to loopback, and that test-control routes are absent without
 * their flag. The last slots cover the settings file and the request journal with its masked
 * secrets. Each slot starts its own backend; the only shared state is the environment variable one
 * slot sets and then clears.
 */
#include "BackendFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The backend as a program: its command line, a restart on the same data, plain HTTP on loopback,
// the test-control switch and the request journal.
class DevBackendLifecycleTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void commandLineIsChecked_data();
    void commandLineIsChecked();
    void helpNamesEveryOption();
    void restartKeepsEverything();
    void dataDirectoryIsKeptOnlyOnRequest();
    void plainHttpOnLoopback();
    void testControlIsOffWithoutTheFlag();
    void settingsComeFromTheirFile();
    void journalShowsRequestsWithoutSecrets();

private:
    // Runs the backend to completion; its exit code and everything it wrote.
    static int runToEnd(const QStringList& arguments, QByteArray* output);
};

// Output is merged so a complaint is found whether it was printed to stdout or stderr; after 30
// seconds the process is killed and -1 is returned, leaving output untouched.
int DevBackendLifecycleTest::runToEnd(const QStringList& arguments, QByteArray* output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(DevBackendProcess::executablePath(), arguments);
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    *output = process.readAll();
    return process.exitCode();
}

// Each row breaks one setting; the backend must exit with code 2, name the complaint, and never
// report that it is listening.
void DevBackendLifecycleTest::commandLineIsChecked_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("complaint");

    // Port 0, but no API key.
    QTest::newRow("no API key") << QStringList { u"--port"_s, u"0"_s } << u"API key"_s;
    QTest::newRow("plain HTTP off loopback")
        << QStringList { u"--api-key"_s, u"k"_s, u"--listen"_s, u"0.0.0.0"_s } << u"loopback"_s;
    QTest::newRow("certificate without key")
        << QStringList { u"--api-key"_s, u"k"_s, u"--tls-cert"_s, u"c.pem"_s } << u"--tls-key"_s;
    QTest::newRow("port out of range") << QStringList { u"--api-key"_s, u"k"_s, u"--port"_s, u"70000"_s }
                                       << u"--port"_s;
    QTest::newRow("zero lifetime") << QStringList { u"--api-key"_s, u"k"_s, u"--access-token-ttl"_s, u"0"_s }
                                   << u"--access-token-ttl"_s;
    QTest::newRow("unknown option") << QStringList { u"--api-key"_s, u"k"_s, u"--colour"_s } << u"colour"_s;
    QTest::newRow("empty client id") << QStringList { u"--api-key"_s, u"k"_s, u"--google-client-id"_s, QString() }
                                     << u"--google-client-id"_s;
}

void DevBackendLifecycleTest::commandLineIsChecked()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, complaint);
    QTemporaryDir dir;
    QByteArray output;
    // A fresh data directory is appended to the fetched copy, so no row touches another's files.
    const int code = runToEnd(arguments << u"--data-dir"_s << dir.path(), &output);
    QCOMPARE(code, 2);
    QVERIFY2(QString::fromUtf8(output).contains(complaint), output.constData());
    // The absence of "listening" shows the refusal came before the backend bound a socket.
    QVERIFY(!output.contains("listening"));
}

void DevBackendLifecycleTest::helpNamesEveryOption()
{
    QByteArray output;
    // "--help" exits with 0 and must mention every option listed below.
    QCOMPARE(runToEnd({ u"--help"_s }, &output), 0);
    for (const char* option : { "--port", "--listen", "--data-dir", "--tls-cert", "--tls-key", "--api-key",
             "--server-settings", "--test-control", "--access-token-ttl", "--refresh-token-ttl", "--pairing-code-ttl",
             "--pairing-max-failures", "--clip-url-ttl", "--anonymous-email-suffix", "--google-client-id",
             "--authorization-code-ttl" })
        QVERIFY2(output.contains(option), option);
}

// A backend started without a data directory gets a temporary one, holding the database, which is
// gone once the process object is destroyed.
void DevBackendLifecycleTest::dataDirectoryIsKeptOnlyOnRequest()
{
    QString temporaryData;
    {
        DevBackendProcess backend;
        QVERIFY(backend.start());
        temporaryData = backend.dataDir();
        QVERIFY(QFile::exists(temporaryData + u"/devbackend.db"_s));
    }
    QVERIFY(!QFileInfo::exists(temporaryData));

    // With the folder named, every backend started without a data directory gets its own one there,
    // named after the test, and it stays.
    QTemporaryDir keep;
    const QString folder = keep.filePath(u"backends"_s);
    // Points DevBackendProcess at the folder in which to keep data directories.
    qputenv(DevBackendProcess::keepVariable, folder.toUtf8());
    QStringList kept;
    for (int i = 0; i < 2; ++i) {
        DevBackendProcess backend;
        const bool started = backend.start();
        // The directory is recorded before the start is checked, so the list has two entries even
        // when a start fails.
        kept.append(backend.dataDir());
        QVERIFY(started);
        QVERIFY(backend.stop());
    }
    qunsetenv(DevBackendProcess::keepVariable);
    QCOMPARE(kept.size(), 2);
    // Two backends started by the same test get different directories.
    QVERIFY(kept[0] != kept[1]);
    for (const QString& dir : kept) {
        QCOMPARE(QFileInfo(dir).absolutePath(), folder);
        QVERIFY(QFileInfo(dir).fileName().startsWith(u"DevBackendLifecycleTest-"_s));
        QVERIFY(QFile::exists(dir + u"/devbackend.db"_s));
    }
}

void DevBackendLifecycleTest::restartKeepsEverything()
{
    QTemporaryDir data;
    TestCertificateAuthority certificates;
    QVERIFY(certificates.generate());
    DevBackendProcess::Options options;
    options.dataDir = data.path();
    options.certificates = &certificates;

    BackendFixture::Session session;
    QString subject;
    QString clipUrl;
    QByteArray clipPage;
    // A fixed byte header plus 64 filler bytes, uploaded and later compared byte for byte.
    const QByteArray picture = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, 'p');
    {
        // The first backend is stopped explicitly and then destroyed; the data and the
        // certificates belong to the test, so they outlive it.
        BackendFixture first(options);
        QString error;
        QVERIFY2(first.start(&error), qPrintable(error));
        session = first.signUp(u"restart@example.com"_s);
        QVERIFY(session.isValid());
        subject = first.createSubject(session, u"Mila"_s, u"CUSTOMIZABLE"_s);
        QCOMPARE(first.http()
                     .postFile(first.api(u"images/"_s + subject), u"file"_s, u"m.png"_s, "image/png", picture,
                         TestHttpClient::bearer(session.accessToken))
                     .status,
            200);
        // The control route creates three clips; the first clip's link is kept for after the
        // restart.
        const auto clips = first.http().post(first.control(u"subjects/%1/clips"_s.arg(subject)), R"({"count":3})");
        QCOMPARE(clips.status, 200);
        clipUrl = clips.json().array().first().toObject().value("url").toString();
        QUrl page = first.api(u"subject/video/all"_s);
        page.setQuery(u"subject.uuid="_s + subject);
        clipPage = first.http().get(page, TestHttpClient::bearer(session.accessToken)).body;
        QVERIFY(first.process().stop());
    }

    // Same options, so the same data directory and certificates.
    BackendFixture second(options);
    QString error;
    QVERIFY2(second.start(&error), qPrintable(error));
    auto& http = second.http();
    const auto auth = TestHttpClient::bearer(session.accessToken);
    // The session survived, as did the account, its subject, picture and clips.
    const auto user = http.get(second.api(u"users/user"_s), auth);
    QCOMPARE(user.status, 200);
    QCOMPARE(user.json().object().value("appUserUUID").toString(), session.userId);
    QCOMPARE(http.get(second.api(u"groups/%1/subjects"_s.arg(session.groupId)), auth)
                 .json()
                 .array()
                 .first()
                 .toObject()
                 .value("uuid")
                 .toString(),
        subject);
    QCOMPARE(http.get(second.api(u"images/"_s + subject), auth).body, picture);
    QUrl page = second.api(u"subject/video/all"_s);
    page.setQuery(u"subject.uuid="_s + subject);
    const QJsonObject pageAfter = http.get(page, auth).json().object();
    QCOMPARE(pageAfter.value("totalElements").toInt(), 3);
    QCOMPARE(pageAfter.value("s3ContentResponseDtoList").toArray().first().toObject().value("objectUuid"),
        QJsonDocument::fromJson(clipPage)
            .object()
            .value("s3ContentResponseDtoList")
            .toArray()
            .first()
            .toObject()
            .value("objectUuid"));
    // A clip link handed out before the restart still plays: same port is not promised, so only the path and
    // query are carried over.
    QUrl oldLink(clipUrl);
    // The path's leading '/' is dropped so that resolving keeps the base URL's path.
    QUrl sameLinkNow = second.process().baseUrl().resolved(QUrl(oldLink.path().mid(1)));
    sameLinkNow.setQuery(oldLink.query());
    QCOMPARE(http.get(sameLinkNow).status, 200);
    // Password login for the same account and device still works after the restart.
    const auto login = http.post(second.api(u"users/login"_s),
        BackendFixture::json({ { "deviceUUID", session.deviceId }, { "username", "restart@example.com" },
            { "password", "secret-123" } }),
        second.key());
    QCOMPARE(login.status, 200);
}

void DevBackendLifecycleTest::plainHttpOnLoopback()
{
    DevBackendProcess::Options options;
    options.tls = false;
    BackendFixture plain(options);
    QString error;
    QVERIFY2(plain.start(&error), qPrintable(error));
    const QUrl base = plain.process().baseUrl();
    QCOMPARE(base.scheme(), u"http"_s);
    QCOMPARE(base.host(), u"127.0.0.1"_s);
    QVERIFY(base.path().endsWith(u'/'));
    QVERIFY(plain.signUp(u"plain@example.com"_s).isValid());
}

void DevBackendLifecycleTest::testControlIsOffWithoutTheFlag()
{
    DevBackendProcess::Options options;
    options.testControl = false;
    BackendFixture closed(options);
    QString error;
    QVERIFY2(closed.start(&error), qPrintable(error));
    // Without the flag each control route, for GET and for POST, answers like an unknown route:
    // 404 with error code 404.
    for (const QString& path : { u"accounts"_s, u"feedback"_s, u"requests"_s }) {
        const auto reply = closed.http().get(closed.control(path));
        QCOMPARE(BackendFixture::errorOf(reply), BackendFixture::expectedError(404, 404));
    }
    QCOMPARE(BackendFixture::errorOf(closed.http().post(closed.control(u"accounts"_s), R"({"email":"x@example.com"})")),
        BackendFixture::expectedError(404, 404));
}

void DevBackendLifecycleTest::settingsComeFromTheirFile()
{
    QTemporaryDir dir;
    QFile file(dir.filePath(u"settings.json"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(
        R"({"mqttServers":[{"user":"u","hostname":"b1","port":1}],"mqttServer":{"user":"u","sslPort":8883,"hostname":"b1","port":1883}})");
    file.close();
    DevBackendProcess::Options options;
    options.extraArguments = { u"--server-settings"_s, file.fileName() };
    BackendFixture configured(options);
    QString error;
    QVERIFY2(configured.start(&error), qPrintable(error));
    // The reply is re-serialised with its keys in sorted order, so the byte comparison shows the
    // file was parsed rather than passed through.
    QCOMPARE(configured.http().get(configured.api(u"settings"_s), configured.key()).body,
        QByteArray(R"({"mqttServer":{"hostname":"b1","port":1883,"sslPort":8883,"user":"u"},)"
                   R"("mqttServers":[{"hostname":"b1","port":1,"user":"u"}]})"));

    // mqttServer without a port: the backend must refuse to start, exit with 2 and name "port".
    QFile broken(dir.filePath(u"broken.json"_s));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write(R"({"mqttServer":{"hostname":"b1"}})");
    broken.close();
    QByteArray output;
    QCOMPARE(
        runToEnd({ u"--api-key"_s, u"k"_s, u"--data-dir"_s, dir.path(), u"--server-settings"_s, broken.fileName() },
            &output),
        2);
    QVERIFY2(output.contains("port"), output.constData());
}

void DevBackendLifecycleTest::journalShowsRequestsWithoutSecrets()
{
    BackendFixture backend;
    QString error;
    QVERIFY2(backend.start(&error), qPrintable(error));
    // A distinctive password, so the journal can be searched for it.
    const auto session = backend.signUp(u"journal@example.com"_s, u"very-secret-words"_s);
    QVERIFY(session.isValid());
    // x-request-id is not secret and must be logged verbatim.
    QCOMPARE(backend.http()
                 .get(backend.api(u"users/user"_s),
                     TestHttpClient::bearer(session.accessToken)
                         + TestHttpClient::Headers { { "x-request-id", "macos-Ab3dE" } })
                 .status,
        200);

    const auto journal = backend.http().get(backend.control(u"requests"_s));
    QCOMPARE(journal.status, 200);
    // The raw body is searched, so none of these secrets may appear in any field.
    QVERIFY(!journal.body.contains("very-secret-words"));
    QVERIFY(!journal.body.contains(session.accessToken.toUtf8()));
    QVERIFY(!journal.body.contains(session.refreshToken.toUtf8()));
    QVERIFY(!journal.body.contains(backend.process().apiKey().toUtf8()));

    const QJsonArray entries = journal.json().array();
    // Three entries: the two requests signUp makes (the devices call and the registration) and the
    // user read; the journal's own control request is not among them.
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries[0].toObject().value("path").toString(), u"wimsy2-controller/v1/devices"_s);
    const QJsonObject registration = entries[1].toObject();
    QCOMPARE(registration.value("method").toString(), u"POST"_s);
    QCOMPARE(registration.value("status").toInt(), 200);
    QCOMPARE(registration.value("body").toObject().value("username").toString(), u"journal@example.com"_s);
    QCOMPARE(registration.value("body").toObject().value("password").toString(), u"***"_s);
    QCOMPARE(registration.value("headers").toObject().value("x-api-key").toString(), u"***"_s);
    const QJsonObject read = entries[2].toObject();
    QCOMPARE(read.value("headers").toObject().value("authorization").toString(), u"***"_s);
    QCOMPARE(read.value("headers").toObject().value("x-request-id").toString(), u"macos-Ab3dE"_s);

    // Clearing the journal leaves it empty; the clearing request itself is not recorded.
    QCOMPARE(backend.http().remove(backend.control(u"requests"_s)).status, 200);
    QCOMPARE(backend.http().get(backend.control(u"requests"_s)).body, QByteArray("[]"));
}

QTEST_GUILESS_MAIN(DevBackendLifecycleTest)
#include "DevBackendLifecycleTest.moc"
