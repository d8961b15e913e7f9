/*
 * Checks the text that generateAppLogs builds from a real DatabaseHelper and PreferenceStore, both
 * kept in a fresh temporary directory for each test. The output has three sections in a fixed
 * order: build config, storage, and database log. Storage lists keys alphabetically with token,
 * user, server-settings and push-token values blanked. Database log gives one display line per
 * row, oldest first. If the database or the secret file cannot be read, the whole result is a
 * failure rather than a partial text.
 */
#include "backend/repository/AppLogReposiotryImpl.h"
#include "backend/storage/FileSecretStore.h"
#include "backend/storage/PreferenceKeys.h"
#include "backend/storage/PreferenceStore.h"
#include "core/BuildVariant.h"
#include "core/ServiceRegistry.h"
#include "logging/DatabaseHelper.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QtTest>

#include <ctime>

namespace {

// Builds a row with an explicit timestamp, so its display line is known in advance.
LogEntity record(LogLevel level, qint64 timestamp, LogType type, const QString& message)
{
    LogEntity entity;
    entity.level = int(level);
    entity.timestamp = timestamp;
    entity.type = int(type);
    entity.message = message;
    return entity;
}

// The production variant on Linux. The version macros are joined to the literals at compile time.
const QString kBuildSection = QStringLiteral("Build config\n"
                                             "------------\n"
                                             "Build type: PROD\n"
                                             "Platform: linux\n"
                                             "Version name: " WIMSY_VERSION "\n"
                                             "Version code: " WIMSY_BUILD_NUMBER "\n"
                                             "\n");

} // namespace

class AppLogRepositoryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The display lines carry local time; pin it.
        qputenv("TZ", "UTC");
        tzset();
    }
    void init()
    {
        ServiceRegistry::instance().reset();
        // Registers the production variant so the build section reads PROD.
        initVariant(BuildVariant::production());
        m_dir.emplace();
        // These file names are the ones the failure tests overwrite.
        m_database = std::make_shared<DatabaseHelper>(m_dir->filePath(QStringLiteral("wimsy_lite.db")));
        m_preferences = std::make_shared<PreferenceStore>(m_dir->filePath(QStringLiteral("preferences.conf")),
            std::make_shared<FileSecretStore>(m_dir->filePath(QStringLiteral("secrets.json"))));
    }
    void cleanup()
    {
        // The stores are released before the directory is destroyed, because they hold files
        // inside it.
        m_preferences.reset();
        m_database.reset();
        m_dir.reset();
        ServiceRegistry::instance().reset();
    }

    void writesTheThreeSections()
    {
        // Timestamps are milliseconds since the epoch: 1234 prints as 00:00:01.234 and 60000 as
        // 00:01:00.000. The year prints as two digits.
        m_database->insert(record(LogLevel::debug, 1234, LogType::flow, QStringLiteral("AppStarted")));
        m_database->insert(
            record(LogLevel::error, 60000, LogType::http, QStringLiteral("Login failed: NoInternetException")));
        m_database->insert(record(LogLevel::warning, 946684799999, LogType::pairing, QStringLiteral("late")));

        set(PreferenceKeys::accessToken, QStringLiteral("secret-access"));
        set(PreferenceKeys::refreshToken, QStringLiteral("secret-refresh"));
        set(PreferenceKeys::user, QStringLiteral(R"({"token":{"accessToken":"secret-in-user"}})"));
        set(PreferenceKeys::serverSettings, QStringLiteral(R"({"mqttServer":{"password":"secret-broker"}})"));
        set(PreferenceKeys::fcmToken, QStringLiteral("secret-push"));
        set(PreferenceKeys::deviceId, QStringLiteral("device-1"));
        // Booleans appear in the storage section as true/false. The per-subject key includes its
        // subject id.
        QCoro::waitFor(m_preferences->setBool(PreferenceKeys::hasFinishedOnboarding, true));
        QCoro::waitFor(m_preferences->setBool(PreferenceKeys::notificationVideoRecorded(QStringLiteral("s1")), false));

        const Result<QString> result = QCoro::waitFor(repository().generateAppLogs());
        QVERIFY2(result.isSuccess(), qPrintable(result.exceptionText()));
        // The secret keys still appear, but with empty values. deviceId and the booleans keep
        // theirs.
        const QString expected = kBuildSection
            + QStringLiteral("Storage\n"
                             "------------\n"
                             "accessToken: \n"
                             "deviceId: device-1\n"
                             "fcmToken: \n"
                             "hasFinishedOnboarding: true\n"
                             "notificationVideoRecorded-s1: false\n"
                             "refreshToken: \n"
                             "serverSettings: \n"
                             "user: \n"
                             "\n"
                             "Database log\n"
                             "------------\n"
                             "💙 01.01.70 00:00:01.234 FLOW: AppStarted\n"
                             "🛑 01.01.70 00:01:00.000 HTTP: Login failed: NoInternetException\n"
                             "⚠️ 31.12.99 23:59:59.999 PAIRING: late\n");
        QCOMPARE(*result.value(), expected);
        // No secret text may appear anywhere, including the copies inside the user and
        // serverSettings JSON.
        QVERIFY(!result.value()->contains(QStringLiteral("secret-")));
    }

    void emptyStoreAndTableLeaveTheSectionsEmpty()
    {
        const Result<QString> result = QCoro::waitFor(repository().generateAppLogs());
        QVERIFY2(result.isSuccess(), qPrintable(result.exceptionText()));
        // Empty sources still produce both headers, each followed only by its rule line.
        QCOMPARE(
            *result.value(), kBuildSection + QStringLiteral("Storage\n------------\n\nDatabase log\n------------\n"));
    }

    // Nothing half-made leaves the device: a section that fails fails the whole log.
    void failsWhenTheDatabaseCannotBeRead()
    {
        // Replaces the database file with 8192 bytes of 'x'. The SQLite error "file is not a
        // database" must reach the result text.
        QFile damaged(m_dir->filePath(QStringLiteral("wimsy_lite.db")));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray(8192, 'x'));
        damaged.close();

        const Result<QString> result = QCoro::waitFor(repository().generateAppLogs());
        QVERIFY(!result.isSuccess());
        QVERIFY2(result.exceptionText().contains(QStringLiteral("file is not a database")),
            qPrintable(result.exceptionText()));
    }

    void failsWhenTheStoreCannotBeRead()
    {
        QFile damaged(m_dir->filePath(QStringLiteral("secrets.json")));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        // A lone "{" is truncated JSON. The failure text must mention "damaged".
        damaged.write("{");
        damaged.close();

        const Result<QString> result = QCoro::waitFor(repository().generateAppLogs());
        QVERIFY(!result.isSuccess());
        QVERIFY2(result.exceptionText().contains(QStringLiteral("damaged")), qPrintable(result.exceptionText()));
    }

private:
    // Builds a new repository on each call over the same shared stores.
    AppLogReposiotryImpl repository() { return AppLogReposiotryImpl(m_database, m_preferences); }
    // Waits for the write to finish before the test moves on.
    void set(const QString& key, const QString& value) { QCoro::waitFor(m_preferences->setString(key, value)); }

    // Kept in an optional so init can make a fresh directory and cleanup can delete it along with
    // its files.
    std::optional<QTemporaryDir> m_dir;
    std::shared_ptr<DatabaseHelper> m_database;
    std::shared_ptr<PreferenceStore> m_preferences;
};

QTEST_GUILESS_MAIN(AppLogRepositoryTest)
#include "AppLogRepositoryTest.moc"
