// What logging costs the code that logs, and how many records per second the database sink keeps
// up with, against an in-memory table (the ceiling the real table can approach).
#include "InMemoryLogStore.h"

#include "core/ServiceRegistry.h"
#include "logging/DatabaseLoggerService.h"
#include "logging/LogEntity.h"
#include "logging/Logger.h"
#include "logging/LogWriter.h"

#include <benchmark/benchmark.h>

namespace {

// Baseline: building the record alone (clock read and message copy), no sink.
void BM_BuildRecordOnly(benchmark::State& state)
{
    const QString message = QStringLiteral("Subject status applied: battery 80 %");
    for (auto _ : state)
        benchmark::DoNotOptimize(LogEntity::make(LogLevel::debug, LogType::mqtt, message));
}
BENCHMARK(BM_BuildRecordOnly);

// One Logger::debug call as the UI thread pays for it: filter, three sinks, queueing.
void BM_LogCallOnCallingThread(benchmark::State& state)
{
    auto& registry = ServiceRegistry::instance();
    registry.reset();
    auto store = std::make_shared<InMemoryLogStore>();
    registry.registerSingletonSafe<LogStore>(store);
    const QString message = QStringLiteral("Subject status applied: battery 80 %");
    std::int64_t calls = 0;
    for (auto _ : state) {
        Logger::debug(LogType::mqtt, message);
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
BENCHMARK(BM_LogCallOnCallingThread);

// Records stored per second, with trimming active: the table starts full.
void BM_SustainedRecordsIntoSink(benchmark::State& state)
{
    auto store = std::make_shared<InMemoryLogStore>();
    store->seed(10001);
    auto writer = std::make_shared<LogWriter>(store);
    DatabaseLoggerService sink(writer);
    const LogEntity entity = LogEntity::make(LogLevel::debug, LogType::mqtt, QStringLiteral("status"));
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i)
            sink.log(entity);
        writer->flush();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_SustainedRecordsIntoSink)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
