/*
 * Tests the logging pipeline. Logger filters each entry by its LoggerConfiguration and passes it
 * to every LoggerService sink. DatabaseLoggerService hands rows to a LogWriter, which writes them
 * into a LogStore and trims old rows. Static Logger calls reach whatever LogStore is registered in
 * ServiceRegistry. InMemoryLogStore records rows and delete calls, so trimming, ordering and
 * failed inserts can be checked. Each check runs after writer->flush(), so rows handed to the
 * writer have reached the store. The registry is reset before and after every test because
 * installed loggers and stores are process-wide.
 */
#include "InMemoryLogStore.h"

#include "core/BuildVariant.h"
#include "core/ServiceRegistry.h"
#include "logging/ConsoleLoggerService.h"
#include "logging/DatabaseLoggerService.h"
#include "logging/FirebaseLoggerService.h"
#include "logging/helper/Logger.h"
#include "logging/Logger.h"
#include "logging/LogWriter.h"

#include <QtTest>

#include <ctime>
#include <stdexcept>

namespace {

// Remembers what it was given; can be told to fail.
class RecordingSink : public LoggerService {
public:
    // seen must outlive the sink. When fail is true, every log call throws instead of recording.
    explicit RecordingSink(QList<LogEntity>* seen, bool fail = false) : m_seen(seen), m_fail(fail) {}
    void log(const LogEntity& entity) override
    {
        // Throwing lets a test check that Logger keeps calling the other sinks when one of them
        // fails.
        if (m_fail)
            throw std::runtime_error("sink broken");
        m_seen->append(entity);
    }

private:
    QList<LogEntity>* m_seen;
    bool m_fail;
};

} // namespace

class LoggerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Display lines use local time. Pinning TZ to UTC and calling tzset makes displayLine's
        // expected clock the same on every host.
        qputenv("TZ", "UTC");
        tzset();
    }
    // Drops any Logger installed by a previous test, and any store registered by one, so they
    // cannot leak into this test.
    void init() { ServiceRegistry::instance().reset(); }
    void cleanup() { ServiceRegistry::instance().reset(); }

    void trimsOnlyAboveTenThousand_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("expectedDeleted");
        QTest::addColumn<int>("expectedCount");
        // With 10000 rows stored, one insert gives 10001 and nothing is deleted. With 10001 rows
        // stored, the insert leads to one delete of 1001 rows: 10001 + 1 - 1001 = 9001.
        QTest::newRow("10000: insert without trimming") << 10000 << 0 << 10001;
        QTest::newRow("10001: delete 1001 oldest first") << 10001 << 1001 << 9001;
    }
    void trimsOnlyAboveTenThousand()
    {
        QFETCH(int, stored);
        QFETCH(int, expectedDeleted);
        QFETCH(int, expectedCount);
        auto store = std::make_shared<InMemoryLogStore>();
        // Seeds messages numbered from 0 upward. After trimming, the first remaining row must be
        // "old <expectedDeleted>", which proves rows "old 0" through "old 1000" went first.
        store->seed(stored);
        auto writer = std::make_shared<LogWriter>(store);
        // The count comes from the table, as after a restart.
        DatabaseLoggerService sink(writer);
        sink.log(LogEntity::make(LogLevel::debug, LogType::flow, QStringLiteral("new")));
        writer->flush();

        // The sink's own counter must agree with the store after trimming, not just count what it
        // inserted.
        QCOMPARE(sink.counter(), expectedCount);
        QCOMPARE(store->countLogs(), expectedCount);
        // deleted lists the size of each delete call: exactly one call of 1001, or none at all.
        QCOMPARE(store->deleted, expectedDeleted ? QList<int>{expectedDeleted} : QList<int>{});
        const auto rows = store->rows();
        QCOMPARE(rows.last().message, QStringLiteral("new"));
        // What was deleted were the oldest records.
        QCOMPARE(rows.first().message, QStringLiteral("old %1").arg(expectedDeleted));
    }

    void filterDropsExcludedTypesAndLowLevels()
    {
        QList<LogEntity> first, second;
        std::vector<std::unique_ptr<LoggerService>> sinks;
        sinks.push_back(std::make_unique<RecordingSink>(&first));
        sinks.push_back(std::make_unique<RecordingSink>(&second));
        // Minimum level is debug and mqtt is excluded. Both sinks must receive exactly the same
        // surviving entries.
        Logger logger(LoggerConfiguration{LogLevel::debug, Excludes({LogType::mqtt})}, std::move(sinks));

        // Even an error-level entry is dropped when its type is excluded, so exclusion takes
        // precedence over level.
        logger.write(LogEntity::make(LogLevel::error, LogType::mqtt, QStringLiteral("excluded type")));
        // verbose ranks below debug, so it is filtered out.
        logger.write(LogEntity::make(LogLevel::verbose, LogType::flow, QStringLiteral("below the level")));
        logger.write(LogEntity::make(LogLevel::debug, LogType::flow, QStringLiteral("passes")));
        QCOMPARE(first.size(), 1);
        QCOMPARE(second.size(), 1);
        QCOMPARE(first.first().message, QStringLiteral("passes"));

        // The production configuration lets everything through.
        const LoggerConfiguration production = BuildVariant::production().loggerConfiguration;
        // Walks every level from 0 to 4 and each type up to LogType::pairing as integers, and
        // requires the production configuration to accept every combination.
        for (int level = 0; level <= 4; ++level)
            for (int type = 0; type <= int(LogType::pairing); ++type)
                QVERIFY(production.lets(LogLevel(level), LogType(type)));
    }

    // Logger::takes answers whether the installed Logger would keep an entry at that level and
    // type. It also depends on whether any sink keeps anything, not on the configuration alone.
    void takesOnlyWhatASinkKeeps()
    {
        // A console that prints nothing and the crash reporter's empty breadcrumbs keep nothing.
        std::vector<std::unique_ptr<LoggerService>> keepNothing;
        keepNothing.push_back(std::make_unique<ConsoleLoggerService>(false));
        keepNothing.push_back(std::make_unique<FirebaseLoggerService>());
        // A default configuration with only sinks that keep nothing still makes takes return false
        // for an error entry.
        Logger::install(std::make_shared<Logger>(LoggerConfiguration{}, std::move(keepNothing)));
        QVERIFY(!Logger::takes(LogLevel::error, LogType::mqtt));

        QList<LogEntity> seen;
        std::vector<std::unique_ptr<LoggerService>> sinks;
        sinks.push_back(std::make_unique<ConsoleLoggerService>(false));
        sinks.push_back(std::make_unique<RecordingSink>(&seen));
        // Clears the registry so the first Logger is gone before the second one is installed.
        ServiceRegistry::instance().reset();
        Logger::install(std::make_shared<Logger>(LoggerConfiguration{LogLevel::debug, Excludes({LogType::mqtt})},
                                                 std::move(sinks)));
        // With a recording sink present, takes follows the configuration: debug flow passes,
        // verbose is too low, and mqtt is excluded.
        QVERIFY(Logger::takes(LogLevel::debug, LogType::flow));
        QVERIFY(!Logger::takes(LogLevel::verbose, LogType::flow));
        QVERIFY(!Logger::takes(LogLevel::error, LogType::mqtt));
    }

    void failingSinkDoesNotStopTheOthers()
    {
        QList<LogEntity> seen, unused;
        std::vector<std::unique_ptr<LoggerService>> sinks;
        // The failing sink comes first, so the second sink receiving both entries shows that one
        // throwing sink does not stop the loop.
        sinks.push_back(std::make_unique<RecordingSink>(&unused, true));
        sinks.push_back(std::make_unique<RecordingSink>(&seen));
        Logger logger(LoggerConfiguration{}, std::move(sinks));
        logger.write(LogEntity::make(LogLevel::error, LogType::http, QStringLiteral("one")));
        logger.write(LogEntity::make(LogLevel::error, LogType::http, QStringLiteral("two")));
        QCOMPARE(seen.size(), 2);

        // A store that fails its writes costs the records, not the program.
        auto store = std::make_shared<InMemoryLogStore>();
        // The first log is written while inserts fail. It is dropped rather than kept for a retry,
        // because after the second flush only "kept" is stored.
        store->failInserts = true;
        auto writer = std::make_shared<LogWriter>(store);
        DatabaseLoggerService sink(writer);
        sink.log(LogEntity::make(LogLevel::error, LogType::http, QStringLiteral("lost")));
        writer->flush();
        store->failInserts = false;
        sink.log(LogEntity::make(LogLevel::error, LogType::http, QStringLiteral("kept")));
        writer->flush();
        QCOMPARE(store->rows().size(), 1);
        QCOMPARE(store->rows().first().message, QStringLiteral("kept"));
    }

    // Levels 0 to 4 pick the leading symbol, and the type name is printed in upper case. The time
    // is printed as day.month.two-digit-year hour:minute:second.milliseconds.
    void displayLine_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("expected");
        // 2025-03-07 14:05:09.123 UTC
        QTest::newRow("verbose") << 0 << int(LogType::flow) << QStringLiteral("💜 07.03.25 14:05:09.123 FLOW: AppStarted");
        QTest::newRow("debug") << 1 << int(LogType::mqtt) << QStringLiteral("💙 07.03.25 14:05:09.123 MQTT: AppStarted");
        QTest::newRow("info") << 2 << int(LogType::webrtc) << QStringLiteral("ℹ️ 07.03.25 14:05:09.123 WEBRTC: AppStarted");
        QTest::newRow("warning") << 3 << int(LogType::pairing) << QStringLiteral("⚠️ 07.03.25 14:05:09.123 PAIRING: AppStarted");
        QTest::newRow("error") << 4 << int(LogType::error) << QStringLiteral("🛑 07.03.25 14:05:09.123 ERROR: AppStarted");
    }
    void displayLine()
    {
        QFETCH(int, level);
        QFETCH(int, type);
        QFETCH(QString, expected);
        LogEntity entity;
        entity.level = level;
        entity.type = type;
        // Milliseconds since the epoch. Under the UTC pin set in initTestCase, this renders as the
        // clock shown in every expected row.
        entity.timestamp = 1741356309123;
        entity.message = QStringLiteral("AppStarted");
        QCOMPARE(entity.print(), expected);
    }

    void staticCallsReachTheStoreInCallOrder()
    {
        auto store = std::make_shared<InMemoryLogStore>();
        // Only a store is registered and no Logger is installed. The static calls below must still
        // find this store through LogWriter::shared().
        ServiceRegistry::instance().registerSingletonSafe<LogStore>(store);
        // Two hundred quick calls check that rows arrive in call order, not just that they all
        // arrive.
        for (int i = 0; i < 200; ++i)
            Logger::debug(LogType::flow, QString::number(i));
        helper::Logger::error(LogType::error, QStringLiteral("direct"));
        LogWriter::shared()->flush();
        const auto rows = store->rows();
        // 200 debug rows plus the one direct error call.
        QCOMPARE(rows.size(), 201);
        for (int i = 0; i < 200; ++i)
            QCOMPARE(rows[i].message, QString::number(i));
        QCOMPARE(rows[0].getLevel(), LogLevel::debug);
        QCOMPARE(rows[0].getType(), LogType::flow);
        QCOMPARE(rows.last().getLevel(), LogLevel::error);
    }
};

QTEST_GUILESS_MAIN(LoggerTest)
#include "LoggerTest.moc"
