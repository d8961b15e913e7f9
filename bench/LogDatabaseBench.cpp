// What logging costs with the real log database behind it: the UI-thread cost of a log call, and how
// many records per second the SQLite table takes while it is being trimmed.
#include "core/ServiceRegistry.h"
#include "logging/DatabaseHelper.h"
#include "logging/DatabaseLoggerService.h"
#include "logging/LogEntity.h"
#include "logging/Logger.h"
#include "logging/LogWriter.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const QString kMessage = QStringLiteral("Subject status applied: battery 80 %");

// A database file as a long-running station has it: 10001 records, so the next record trims.
std::shared_ptr<DatabaseHelper> fullDatabase(const QTemporaryDir& dir)
{
    auto database = std::make_shared<DatabaseHelper>(dir.filePath(QStringLiteral("wimsy_lite.db")));
    database->inTransaction([&] {
        for (int i = 0; i < 10001; ++i)
            database->insert(LogEntity::make(LogLevel::debug, LogType::mqtt, kMessage));
    });
    return database;
}

// One Logger::debug call as the UI thread pays for it, with the SQLite sink behind the writer.
void BM_SqliteLogCallOnCallingThread(benchmark::State& state)
{
    QTemporaryDir dir;
    auto& registry = ServiceRegistry::instance();
    registry.reset();
    registry.registerSingletonSafe<LogStore>(fullDatabase(dir));
    Logger::debug(LogType::flow, QStringLiteral("warm-up"));
    LogWriter::shared()->flush();
    std::int64_t calls = 0;
    for (auto _ : state) {
        Logger::debug(LogType::mqtt, kMessage);
        // Keep the queue from growing without bound; the drain is not timed.
        if (++calls % 8192 == 0) {
            state.PauseTiming();
            LogWriter::shared()->flush();
            state.ResumeTiming();
        }
    }
    LogWriter::shared()->flush();
    registry.reset();
}
BENCHMARK(BM_SqliteLogCallOnCallingThread);

// Records stored per second in bursts of `batch`, with trimming active: the table starts full and
// every thousand records trim it back to 9000.
void BM_SqliteSustainedRecords(benchmark::State& state)
{
    QTemporaryDir dir;
    auto database = fullDatabase(dir);
    auto writer = std::make_shared<LogWriter>(database);
    DatabaseLoggerService sink(writer);
    writer->flush();
    const int batch = int(state.range(0));
    const LogEntity entity = LogEntity::make(LogLevel::debug, LogType::mqtt, kMessage);
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i)
            sink.log(entity);
        writer->flush();
    }
    state.SetItemsProcessed(state.iterations() * batch);
    state.counters["rows"] = database->countLogs();
}
BENCHMARK(BM_SqliteSustainedRecords)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
