/*
 * Tests the feedback path from the station to the development backend and reads back what the
 * backend stored through its control endpoint. Station assembles the station's repositories,
 * feedback use case and log database on a fresh HttpFixture. Its signIn also writes a push token
 * and broker and TURN passwords into the store, so the test can check that none of them reach the
 * uploaded log. Three cases cover redaction of credentials, capping of the log and scaling of the
 * photo, and a send that fails while the backend is down and then succeeds once after a restart.
 */
#include "DevBackendProcess.h"
#include "FreePort.h"
#include "HttpFixture.h"
#include "TestHttpClient.h"

#include "backend/model/server/ServerSettingsResponse.h"
#include "backend/repository/AppLogReposiotryImpl.h"
#include "backend/repository/FeedbackRepositoryImpl.h"
#include "backend/storage/PreferenceKeys.h"
#include "backend/usecase/FeedbackLog.h"
#include "backend/usecase/SendFeedbackUseCase.h"
#include "features/helpdesk/HelpdeskViewModel.h"
#include "logging/DatabaseHelper.h"
#include "logging/LogEntity.h"
#include "logging/LogWriter.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

namespace {

// The three values after this one are written into the store or into log records only so their
// absence from the uploaded log can be checked by substring.
const QString kPassword = QStringLiteral("Secret-pass-1");
const QString kPushToken = QStringLiteral("push-token-7f3a9c");
const QString kBrokerPassword = QStringLiteral("broker-pass-51d2");
const QString kTurnPassword = QStringLiteral("turn-pass-0c8e");

LogEntity record(const QString& message)
{
    // An info-level flow record, the kind the Database log section is expected to reproduce.
    return LogEntity::make(LogLevel::info, LogType::flow, message);
}

// Encodes a solid-colour RGB32 image as JPEG at quality 90 in memory. The bytes are uploaded
// unchanged in the small case and compared byte for byte with what the backend stored.
QByteArray jpeg(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(90, 140, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

// A photo file as a camera leaves it.
QString jpegFile(const QTemporaryDir& dir, int width, int height)
{
    // Always the same name, so each QTemporaryDir holds one photo.
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    QFile file(path);
    // qFatal aborts the whole test binary, since no case can go on without its photo.
    if (!file.open(QIODevice::WriteOnly) || file.write(jpeg(width, height)) <= 0)
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// The station's pieces of the feedback path against one development backend, signed in with an
// account it issued; the log database and the store are the case's own.
class Station {
public:
    // Sets the environment before the fixture is built. The default broker password set here is
    // also listed among the secrets that must stay out of the log.
    Station(DevBackendProcess& backend, const QString& baseUrl)
        : m_backend(backend)
    {
        qputenv("WIMSY_CA_FILE", backend.certificates()->caCertificateFile().toUtf8());
        qputenv("WIMSY_API_KEY", backend.apiKey().toUtf8());
        qputenv("WIMSY_MQTT_DEFAULT_PASSWORD", "default-broker-pass-93b1");
        http = std::make_unique<HttpFixture>(baseUrl);
        // The log database lives in the fixture's own directory, so each Station starts with an
        // empty log.
        database = std::make_shared<DatabaseHelper>(http->dir.filePath(QStringLiteral("wimsy_lite.db")));
        // The error logger writes into this database, as it writes into the station's.
        ServiceRegistry::instance().registerSingletonSafe<LogStore>(database);
        users = std::make_shared<UserRepositoryImpl>(
            http->client, std::make_shared<StorageRepositoryImpl>(http->store), http->store, push);
        devices = std::make_shared<DeviceRepositoryImpl>(http->client, http->store);
        appLogs = std::make_shared<AppLogReposiotryImpl>(database, http->store);
        feedback = std::make_shared<FeedbackRepositoryImpl>(http->client, http->store);
        sendFeedback = std::make_shared<SendFeedbackUseCase>(appLogs, feedback, http->store);
    }
    // Members are destroyed after this body runs, so pending log records are flushed while the
    // database still exists.
    ~Station()
    {
        if (auto writer = LogWriter::shared())
            writer->flush();
    }

    // A fresh HTTPS client that trusts the backend's certificates, used for the control endpoints.
    TestHttpClient control() const { return TestHttpClient(m_backend.sslConfiguration()); }

    // Creates the account, signs in with the station's device id and aborts the run on failure. It
    // then stores a push token and server settings carrying broker and TURN passwords, so the
    // store holds these credentials when a feedback log is built.
    UserResponse signIn(const QString& email)
    {
        const QJsonObject account { { QStringLiteral("email"), email }, { QStringLiteral("password"), kPassword } };
        control().post(m_backend.controlUrl(QStringLiteral("accounts")), QJsonDocument(account).toJson());
        const QString deviceId = *QCoro::waitFor(devices->getDeviceId()).value();
        const auto user = QCoro::waitFor(users->login(deviceId, email, kPassword));
        if (!user.isSuccess())
            qFatal("sign-in failed: %s", qPrintable(user.exceptionText()));
        http->put(PreferenceKeys::fcmToken, kPushToken);
        ServerSettingsResponse settings;
        Server broker;
        broker.hostname = QStringLiteral("127.0.0.1");
        broker.port = 8883;
        broker.user = QStringLiteral("station");
        broker.password = kBrokerPassword;
        settings.mqttServer = broker;
        // The TURN entry copies the broker and differs only in its password, so the two secrets
        // can be told apart.
        Server turn = broker;
        turn.password = kTurnPassword;
        settings.turnServers = QList<Server> { turn };
        http->put(PreferenceKeys::serverSettings, QString::fromStdString(settings.toMap().dump()));
        return *user.value();
    }

    // What the station holds that must never leave it.
    QStringList secrets() const
    {
        // Reads the tokens from the store, so it must follow signIn; the dereferenced values exist
        // only after a successful sign-in.
        return { *http->get(PreferenceKeys::accessToken), *http->get(PreferenceKeys::refreshToken), kPushToken,
            kBrokerPassword, kTurnPassword, m_backend.apiKey(), QStringLiteral("default-broker-pass-93b1") };
    }

    QJsonArray storedFeedback() const
    {
        // Every feedback the backend holds, from every account. Callers compare counts before and
        // after a send rather than absolute sizes.
        return control().get(m_backend.controlUrl(QStringLiteral("feedback"))).json().array();
    }

    DevBackendProcess& m_backend;
    std::unique_ptr<HttpFixture> http;
    std::shared_ptr<DatabaseHelper> database;
    std::shared_ptr<PushChannel> push = std::make_shared<PushChannel>();
    std::shared_ptr<UserRepositoryImpl> users;
    std::shared_ptr<DeviceRepositoryImpl> devices;
    std::shared_ptr<AppLogReposiotryImpl> appLogs;
    std::shared_ptr<FeedbackRepositoryImpl> feedback;
    std::shared_ptr<SendFeedbackUseCase> sendFeedback;
};

QString decodedLog(const QJsonObject& entry)
{
    // The stored log is base64 text; it is decoded to UTF-8 so substring checks work on
    // characters.
    return QString::fromUtf8(QByteArray::fromBase64(entry.value(QStringLiteral("log")).toString().toLatin1()));
}

QByteArray decodedImage(const QJsonObject& entry)
{
    return QByteArray::fromBase64(entry.value(QStringLiteral("image")).toString().toLatin1());
}

} // namespace

class FeedbackTest : public QObject {
    Q_OBJECT
private:
    // Shared by the first two cases; failedSendKeepsTheFormAndRetries starts its own backend so it
    // can stop and restart it.
    std::unique_ptr<DevBackendProcess> m_backend;
    int m_accounts = 0;

    // The counter is incremented before use, so each call gives a new numbered address and each
    // case or data row gets its own account on the shared backend.
    QString uniqueEmail() { return QStringLiteral("helpdesk%1@example.org").arg(++m_accounts); }

private Q_SLOTS:
    void initTestCase()
    {
        m_backend = std::make_unique<DevBackendProcess>();
        QString error;
        QVERIFY2(m_backend->start(&error), qPrintable(error));
    }
    void cleanupTestCase() { QVERIFY(m_backend->stop()); }

    // Everything the form gives arrives; the log has its three sections, the secret keys without
    // values and none of the station's credentials, also when a record carries one by mistake.
    void storesFeedbackWithoutCredentials_data()
    {
        QTest::addColumn<bool>("plantToken");
        QTest::newRow("plain log") << false;
        QTest::newRow("a record carries the access token") << true;
    }
    void storesFeedbackWithoutCredentials()
    {
        // When plantToken is true, records carrying credentials are written to the log database
        // before the send, to check that they are redacted.
        QFETCH(bool, plantToken);
        Station station(*m_backend, m_backend->baseUrl().toString());
        const UserResponse user = station.signIn(uniqueEmail());
        station.database->insert(record(QStringLiteral("Station started")));
        if (plantToken) {
            const QString token = *station.http->get(PreferenceKeys::accessToken);
            station.database->insert(record(QStringLiteral("Oops: Authorization: Bearer ") + token));
            // One record holds the broker password, the push token and the API key together, so
            // each must be removed from inside running text.
            station.database->insert(record(QStringLiteral("broker ") + kBrokerPassword + QStringLiteral(" push ")
                + kPushToken + QStringLiteral(" key ") + m_backend->apiKey()));
        }
        // The shared backend already holds feedback from earlier rows, so the check below expects
        // exactly one more entry.
        const int before = station.storedFeedback().size();
        const QByteArray picture = jpeg(64, 48);

        SendFeedbackInput input;
        // Leading spaces and a trailing newline are kept: the stored message is compared verbatim,
        // so no trimming is expected anywhere on the path.
        input.message = QStringLiteral("  The picture freezes after a minute.\n");
        input.email = QStringLiteral("reply@example.org");
        input.image = picture;
        const Result<void> result = QCoro::waitFor(station.sendFeedback->execute(input));
        QVERIFY2(result.isSuccess(), qPrintable(result.exceptionText()));

        const QJsonArray stored = station.storedFeedback();
        QCOMPARE(stored.size(), before + 1);
        const QJsonObject entry = stored.last().toObject();
        // The feedback is attributed to the signed-in user's appUserUUID.
        QCOMPARE(entry.value(QStringLiteral("userUUID")).toString(), user.appUserUUID);
        QCOMPARE(entry.value(QStringLiteral("message")).toString(), input.message);
        QCOMPARE(entry.value(QStringLiteral("category")).toString(), QStringLiteral("feedback"));
        QCOMPARE(entry.value(QStringLiteral("email")).toString(), input.email);
        QCOMPARE(decodedImage(entry), picture);

        const QString log = decodedLog(entry);
        for (const char* section : { "Build config\n", "Storage\n", "Database log\n" })
            QVERIFY2(log.contains(QLatin1String(section)), section);
        QVERIFY(log.contains(QStringLiteral("\nPlatform: linux\n")));
        // Each secret preference key must appear with an empty value, as "\nkey: \n": the key is
        // listed but its value is left out.
        for (const QString& key : PreferenceKeys::secrets)
            QVERIFY2(log.contains(QLatin1Char('\n') + key + QStringLiteral(": \n")), qPrintable(key));
        QVERIFY(log.contains(QStringLiteral("Station started")));
        for (const QString& secret : station.secrets())
            QVERIFY2(!log.contains(secret), qPrintable(secret));
        // A redacted bearer line appears only in the planted row, where the token becomes *** and
        // the prefix survives.
        QCOMPARE(log.contains(QStringLiteral("Oops: Authorization: Bearer ***")), plantToken);
        // A small log is not cut, so the truncation marker must be absent.
        QVERIFY(!log.contains(QStringLiteral("older records left out")));
    }

    // A full log database and a large photo: the log is cut to its limit, newest records kept, the
    // photo scaled down to 1920 pixels.
    void capsLogAndPicture()
    {
        Station station(*m_backend, m_backend->baseUrl().toString());
        station.signIn(uniqueEmail());
        // Each record is a zero-padded index, a space and 280 filler characters, about 293
        // characters in all. 10001 records give nearly 3 MB, enough that the test expects the log
        // to be cut.
        const QString filler(280, QLatin1Char('x'));
        for (int index = 0; index < 10001; ++index)
            station.database->insert(record(QStringLiteral("record %1 ").arg(index, 5, 10, QLatin1Char('0')) + filler));

        QTemporaryDir dir;
        // A 4000x3000 photo. Scaling its long side to 1920 uses a factor of 0.48, which gives the
        // expected 1920x1440 and keeps the 4:3 ratio.
        const QString photo = jpegFile(dir, 4000, 3000);
        HelpdeskViewModel viewModel({ station.users, station.sendFeedback });
        QSignalSpy sent(&viewModel, &HelpdeskViewModel::feedbackSent);
        QSignalSpy errors(&viewModel, &HelpdeskViewModel::error);
        viewModel.load();
        // load must finish before sending; the wait ends once the view model knows whether the
        // account has an email.
        QTRY_COMPARE(viewModel.hasEmail(), std::optional<bool>(true));
        // The picker is given a file URL here and a plain path in the retry case; in both,
        // imagePath is expected to be the local path.
        viewModel.pickImage(QUrl::fromLocalFile(photo).toString());
        QTRY_COMPARE(viewModel.imagePath(), photo);
        viewModel.messageChanged(QStringLiteral("Long log"));
        viewModel.sendFeedback();
        // The long timeout covers building the nearly-full log and scaling the large photo.
        QTRY_COMPARE_WITH_TIMEOUT(sent.size(), 1, 60000);
        QCOMPARE(errors.size(), 0);

        const QJsonObject entry = station.storedFeedback().last().toObject();
        // The form set no reply address, so the stored email is empty.
        QCOMPARE(entry.value(QStringLiteral("email")).toString(), QString());
        const QByteArray logBytes = QByteArray::fromBase64(entry.value(QStringLiteral("log")).toString().toLatin1());
        QVERIFY2(logBytes.size() <= FeedbackLog::maxBytes, qPrintable(QString::number(logBytes.size())));
        // The log lands within 1000 bytes of the cap, which shows it was filled up to the limit
        // rather than cut far short.
        QVERIFY(logBytes.size() > FeedbackLog::maxBytes - 1000);
        const QString log = QString::fromUtf8(logBytes);
        // Matches the Database log heading, its dashed underline and a line "(N older records left
        // out)", and captures N.
        const QRegularExpression leftOut(QStringLiteral("\nDatabase log\n-+\n\\((\\d+) older records left out\\)\n"));
        const QRegularExpressionMatch match = leftOut.match(log);
        QVERIFY(match.hasMatch());
        // N counts the dropped oldest records. For example, if N is 9000, records 00000 to 08999
        // are gone, record 09000 is the first kept, and record 10000, the newest, is still
        // present.
        const int omitted = match.captured(1).toInt();
        QVERIFY(omitted > 0);
        QVERIFY(log.contains(QStringLiteral("record %1 ").arg(omitted, 5, 10, QLatin1Char('0'))));
        QVERIFY(!log.contains(QStringLiteral("record %1 ").arg(omitted - 1, 5, 10, QLatin1Char('0'))));
        QVERIFY(log.contains(QStringLiteral("record 10000 ")));
        // The Storage section survives the cut.
        QVERIFY(log.contains(QStringLiteral("\nStorage\n")));

        QImage image;
        QVERIFY(image.loadFromData(decodedImage(entry), "JPEG"));
        QCOMPARE(image.size(), QSize(1920, 1440));
    }

    // Backend gone: the failure is shown and logged, the form stays; once it is back a retry stores
    // exactly one feedback, and a second press while a send runs stores nothing more.
    void failedSendKeepsTheFormAndRetries()
    {
        // A private CA and a free port are used so this backend can be stopped and restarted on
        // the same port without touching the shared one; the station's base URL stays valid across
        // the restart.
        TestCertificateAuthority certificates;
        QString error;
        QVERIFY2(certificates.generate(&error), qPrintable(error));
        const quint16 port = FreePort::pick();
        DevBackendProcess::Options options;
        options.certificates = &certificates;
        options.extraArguments = { QStringLiteral("--port"), QString::number(port) };
        DevBackendProcess backend(options);
        QVERIFY2(backend.start(&error), qPrintable(error));
        Station station(backend, backend.baseUrl().toString());
        station.signIn(uniqueEmail());

        QTemporaryDir dir;
        const QString photo = jpegFile(dir, 320, 240);
        HelpdeskViewModel viewModel({ station.users, station.sendFeedback });
        QSignalSpy sent(&viewModel, &HelpdeskViewModel::feedbackSent);
        QSignalSpy errors(&viewModel, &HelpdeskViewModel::error);
        viewModel.load();
        QTRY_VERIFY(viewModel.hasEmail().has_value());
        viewModel.pickImage(photo);
        QTRY_COMPARE(viewModel.imagePath(), photo);
        viewModel.messageChanged(QStringLiteral("Sound drops"));

        // The backend is stopped after the form is filled, so the send fails on the network.
        QVERIFY(backend.stop());
        viewModel.sendFeedback();
        QTRY_COMPARE_WITH_TIMEOUT(errors.size(), 1, 30000);
        // After the error the view model must leave the sending state, or a retry would be
        // refused.
        QTRY_VERIFY(!viewModel.sending());
        QCOMPARE(sent.size(), 0);
        QCOMPARE(viewModel.message(), QStringLiteral("Sound drops"));
        QCOMPARE(viewModel.imagePath(), photo);
        // Message, image path and image bytes are all kept, so a retry needs no new input.
        QVERIFY(!viewModel.imageBytes().isEmpty());
        // Records may still be buffered by the writer; flushing first makes the error record
        // visible in the database.
        LogWriter::shared()->flush();
        const QList<LogEntity> logged = QCoro::waitFor(station.database->getAll<LogEntity>(&LogEntity::fromMap));
        QVERIFY(std::any_of(logged.begin(), logged.end(), [](const LogEntity& entity) {
            return entity.getLevel() == LogLevel::error
                && entity.message.startsWith(QStringLiteral("Unable to send feedback: "));
        }));

        // Restarted on the same port with the same certificates, so the station reaches it again.
        QVERIFY2(backend.start(&error), qPrintable(error));
        viewModel.sendFeedback();
        // The second press comes while the first send is still running and must be ignored.
        viewModel.sendFeedback();
        QTRY_COMPARE_WITH_TIMEOUT(sent.size(), 1, 30000);
        QTRY_VERIFY(!viewModel.sending());
        // This backend only ever received this case's feedback, so exactly one entry proves the
        // double press sent once.
        QCOMPARE(station.storedFeedback().size(), 1);
        // Still only the error from the failed attempt; the retry added none.
        QCOMPARE(errors.size(), 1);
    }
};

// Uses a full application object for the view model and image handling.
QTEST_MAIN(FeedbackTest)
#include "FeedbackTest.moc"
