#include "AwaitFailure.h"
#include "SqliteFile.h"
#include "StderrCapture.h"

#include "core/ServiceRegistry.h"
#include "logging/DatabaseHelper.h"
#include "logging/DatabaseLoggerService.h"
#include "logging/helper/Logger.h"
#include "logging/Logger.h"
#include "logging/LogWriter.h"

#include <QCoroTask>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include <algorithm>
#include <numeric>

namespace {

LogEntity record(
    qint64 timestamp, const QString& message, LogLevel level = LogLevel::debug, LogType type = LogType::flow)
{
    LogEntity entity;
    entity.level = int(level);
    entity.timestamp = timestamp;
    entity.type = int(type);
    entity.message = message;
    return entity;
}

// Fills the table as an earlier run would have left it: timestamps 1..count, in the given order.
void fill(DatabaseHelper& database, QList<qint64> timestamps)
{
    database.inTransaction([&] {
        for (qint64 timestamp : timestamps)
            database.insert(record(timestamp, QString::number(timestamp)));
    });
}

QList<qint64> ascending(int count)
{
    QList<qint64> timestamps(count);
    std::iota(timestamps.begin(), timestamps.end(), 1);
    return timestamps;
}

int modeOf(const QString& path)
{
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

// The services a start registers for logging: the database under both of its names.
std::shared_ptr<DatabaseHelper> registerDatabase(const QString& path)
{
    auto database = std::make_shared<DatabaseHelper>(path);
    ServiceRegistry::instance().registerSingletonSafe(database);
    ServiceRegistry::instance().registerSingletonSafe<LogStore>(database);
    return database;
}

void flushLogs()
{
    LogWriter::shared()->flush();
}

} // namespace

class DatabaseHelperTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        ServiceRegistry::instance().reset();
        m_dir.emplace();
    }
    void cleanup()
    {
        // The writer drains its queue before the files go.
        ServiceRegistry::instance().reset();
        m_dir.reset();
    }

    void freshDataDirectoryGetsTheDatabaseOnTheFirstRecord()
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir->filePath(QStringLiteral("data"))));
        const QString path = DatabaseHelper::defaultPath();
        QVERIFY2(path.startsWith(m_dir->filePath(QStringLiteral("data/"))), qPrintable(path));
        QVERIFY(path.endsWith(QStringLiteral("/wimsy_lite.db")));

        registerDatabase(path);
        QVERIFY(!QFile::exists(path));
        Logger::debug(LogType::flow, QStringLiteral("AppStarted"));
        flushLogs();

        QVERIFY(QFile::exists(path));
        QCOMPARE(modeOf(QFileInfo(path).absolutePath()), 0700);
        QCOMPARE(SqliteFile::rows(path, "SELECT type, name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite_%'"),
            (QList<QStringList> { { QStringLiteral("table"), QStringLiteral("logs"),
                QStringLiteral("CREATE TABLE logs (id INTEGER PRIMARY KEY AUTOINCREMENT, timestamp "
                               "INTEGER, level INTEGER, type INTEGER, message TEXT)") } }));
        QCOMPARE(SqliteFile::rows(path, "PRAGMA user_version"), (QList<QStringList> { { QStringLiteral("1") } }));
        const auto rows = SqliteFile::rows(path, "SELECT id, level, type, message FROM logs");
        QCOMPARE(rows,
            (QList<QStringList> {
                { QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("AppStarted") } }));
    }

    void deleteOldestLogsKeepsTheNewest_data()
    {
        QTest::addColumn<bool>("shuffled");
        QTest::newRow("stored in time order") << false;
        // Row order and time order differ: the time decides.
        QTest::newRow("stored out of time order") << true;
    }
    void deleteOldestLogsKeepsTheNewest()
    {
        QFETCH(bool, shuffled);
        const QString path = m_dir->filePath(QStringLiteral("wimsy_lite.db"));
        auto database = std::make_shared<DatabaseHelper>(path);
        QList<qint64> timestamps = ascending(10001);
        if (shuffled)
            std::shuffle(timestamps.begin(), timestamps.end(), *QRandomGenerator::global());
        fill(*database, timestamps);
        QCOMPARE(database->countLogs(), 10001);

        database->deleteOldestLogs(1001);

        QCOMPARE(database->countLogs(), 9000);
        QCOMPARE(SqliteFile::rows(path, "SELECT MIN(timestamp), MAX(timestamp), COUNT(DISTINCT timestamp) FROM logs"),
            (QList<QStringList> { { QStringLiteral("1002"), QStringLiteral("10001"), QStringLiteral("9000") } }));
    }

    // The count is loaded when the logger starts, so a table left full by the last run is trimmed
    // on the first record of this one.
    void trimmingHoldsAcrossRestarts_data()
    {
        QTest::addColumn<int>("leftByLastRun");
        QTest::addColumn<int>("expectedCount");
        QTest::addColumn<QString>("oldestKept");
        QTest::newRow("10000 rows: no trim") << 10000 << 10001 << QStringLiteral("1");
        QTest::newRow("10001 rows: trimmed to 9000 first") << 10001 << 9001 << QStringLiteral("1002");
    }
    void trimmingHoldsAcrossRestarts()
    {
        QFETCH(int, leftByLastRun);
        QFETCH(int, expectedCount);
        QFETCH(QString, oldestKept);
        const QString path = m_dir->filePath(QStringLiteral("wimsy_lite.db"));
        {
            DatabaseHelper lastRun(path);
            fill(lastRun, ascending(leftByLastRun));
        }

        registerDatabase(path);
        Logger::debug(LogType::flow, QStringLiteral("AppStarted"));
        flushLogs();

        QCOMPARE(SqliteFile::rows(path, "SELECT COUNT(*), MIN(timestamp) FROM logs"),
            (QList<QStringList> { { QString::number(expectedCount), oldestKept } }));
        QCOMPARE(SqliteFile::rows(path, "SELECT message FROM logs ORDER BY id DESC LIMIT 1"),
            (QList<QStringList> { { QStringLiteral("AppStarted") } }));
    }

    void recordsAreStoredInCallOrder()
    {
        const QString path = m_dir->filePath(QStringLiteral("wimsy_lite.db"));
        registerDatabase(path);
        QStringList expected;
        for (int i = 0; i < 300; ++i) {
            const QString message = QStringLiteral("record %1").arg(i);
            expected.append(message);
            if (i % 3 == 0)
                helper::Logger::error(LogType::error, message);
            else
                Logger::debug(LogType::flow, message);
        }
        flushLogs();
        QStringList stored;
        for (const QStringList& row : SqliteFile::rows(path, "SELECT message FROM logs ORDER BY id"))
            stored.append(row.first());
        QCOMPARE(stored, expected);
    }

    // The viewer opened right after a log call shows that call's record.
    void readsComeAfterTheRecordsAlreadyLogged()
    {
        auto database = registerDatabase(m_dir->filePath(QStringLiteral("wimsy_lite.db")));
        for (int i = 0; i < 200; ++i)
            Logger::debug(LogType::flow, QStringLiteral("before %1").arg(i));
        Logger::warning(LogType::mqtt, QStringLiteral("the last one"));

        const QList<LogEntity> all = QCoro::waitFor(database->getAll<LogEntity>(&LogEntity::fromMap));
        QCOMPARE(all.size(), 201);
        QCOMPARE(all.last().message, QStringLiteral("the last one"));
        QCOMPARE(all.last().getLevel(), LogLevel::warning);
        QCOMPARE(all.last().getType(), LogType::mqtt);
        QCOMPARE(all.last().id, std::optional<qint64>(201));
        QCOMPARE(QCoro::waitFor(database->getCount()), 201);
    }

    void getAllReturnsTableOrder()
    {
        auto database = std::make_shared<DatabaseHelper>(m_dir->filePath(QStringLiteral("wimsy_lite.db")));
        database->insert(record(30, QStringLiteral("c")));
        database->insert(record(10, QStringLiteral("a"), LogLevel::error, LogType::pairing));
        LogEntity withId = record(20, QStringLiteral("b"));
        withId.id = 7;
        QCOMPARE(database->insert(withId), qint64(7));

        const QList<LogEntity> all = QCoro::waitFor(database->getAll<LogEntity>(&LogEntity::fromMap));
        QCOMPARE(all.size(), 3);
        QCOMPARE(all.at(0), (LogEntity { 1, int(LogLevel::debug), 30, int(LogType::flow), QStringLiteral("c") }));
        QCOMPARE(all.at(1), (LogEntity { 2, int(LogLevel::error), 10, int(LogType::pairing), QStringLiteral("a") }));
        QCOMPARE(all.at(2), (LogEntity { 7, int(LogLevel::debug), 20, int(LogType::flow), QStringLiteral("b") }));
    }

    // Values reach the statement as bound values: a message that looks like SQL is stored as text.
    void messagesAreBoundNotSpliced()
    {
        const QString path = m_dir->filePath(QStringLiteral("wimsy_lite.db"));
        auto database = std::make_shared<DatabaseHelper>(path);
        const QString hostile = QStringLiteral("x'); DROP TABLE logs; --");
        database->insert(record(1, hostile));
        const auto rows = QCoro::waitFor(
            database->rawQuery(QStringLiteral("SELECT message FROM logs WHERE message = ?"), { hostile }));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value(QStringLiteral("message")).toString(), hostile);
    }

    void damagedFileIsReportedOnceAndLoggingGoesOn_data()
    {
        QTest::addColumn<bool>("validHeader");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not a database") << false << QStringLiteral("file is not a database");
        QTest::newRow("damaged pages") << true << QStringLiteral("malformed");
    }
    void damagedFileIsReportedOnceAndLoggingGoesOn()
    {
        QFETCH(bool, validHeader);
        QFETCH(QString, reason);
        const QString path = m_dir->filePath(QStringLiteral("wimsy_lite.db"));
        makeDamagedFile(path, validHeader);
        const QByteArray damaged = readFile(path);

        registerDatabase(path);
        StderrCapture capture;
        for (int i = 0; i < 100; ++i) {
            Logger::debug(LogType::flow, QStringLiteral("record %1").arg(i));
            helper::Logger::error(LogType::error, QStringLiteral("error %1").arg(i));
        }
        flushLogs();
        const QByteArray reported = capture.finish();

        QCOMPARE(reported.count("Log database write failed"), 1);
        QVERIFY2(reported.contains(reason.toUtf8()), reported.constData());
        // The file is evidence, not ours to repair: it stays as it was.
        QCOMPARE(readFile(path), damaged);
        // The viewer's reads fail as failures, not as crashes.
        auto database = ServiceRegistry::instance().getShared<DatabaseHelper>();
        const QString failure = QCoro::waitFor(failureOf(database->getCount()));
        QVERIFY2(failure.contains(reason), qPrintable(failure));
    }

private:
    static QByteArray readFile(const QString& path)
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    // A valid header with garbage after it fails on the first look at the table; without a valid
    // header the file is not a database at all.
    static void makeDamagedFile(const QString& path, bool validHeader)
    {
        if (validHeader) {
            {
                DatabaseHelper database(path);
                fill(database, ascending(2000));
            }
            QFile::remove(path + QStringLiteral("-wal"));
            QFile::remove(path + QStringLiteral("-shm"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // Keep page 1 (header and schema); overwrite the table's pages.
            file.seek(4096);
            file.write(QByteArray(int(file.size() - 4096), '\x5a'));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray("these are not the pages of a database\n").repeated(200));
        }
    }

    std::optional<QTemporaryDir> m_dir;
};

QTEST_GUILESS_MAIN(DatabaseHelperTest)
#include "DatabaseHelperTest.moc"
