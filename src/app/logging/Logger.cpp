/*
 * Builds the process-wide logger on first use from the registry's build variant and log store.
 * Each record is checked against the configuration filter and then passed to every sink.
 */
#include "logging/Logger.h"

#include "core/BuildVariant.h"
#include "core/ServiceRegistry.h"
#include "logging/ConsoleLoggerService.h"
#include "logging/DatabaseLoggerService.h"
#include "logging/FirebaseLoggerService.h"
#include "logging/LogWriter.h"

#include <cstdio>
#include <exception>

// There is one failure flag per sink, indexed like m_sinks. Whether any sink keeps records is
// settled here, since nothing changes the sinks after construction.
Logger::Logger(LoggerConfiguration configuration, std::vector<std::unique_ptr<LoggerService>> sinks)
    : m_configuration(std::move(configuration)),
      m_sinks(std::move(sinks)),
      m_sinkFailureReported(new std::atomic<bool>[m_sinks.size()])
{
    for (size_t i = 0; i < m_sinks.size(); ++i) {
        m_sinkFailureReported[i] = false;
        m_anySinkTakesRecords = m_anySinkTakesRecords || m_sinks[i]->takesRecords();
    }
}

// Goes through instance(), so the first call may create the logger. Example: with no log store and
// console logging off, the console and crash-reporter sinks both keep nothing, so takes() is false
// for every level.
bool Logger::takes(LogLevel level, LogType type)
{
    const Logger& logger = instance();
    return logger.m_anySinkTakesRecords && logger.m_configuration.lets(level, type);
}

void Logger::log(LogLevel level, LogType type, const QString& message)
{
    instance().write(LogEntity::make(level, type, message));
}

void Logger::write(LogEntity entity)
{
    if (!m_configuration.lets(entity.getLevel(), entity.getType()))
        return;
    // Sinks are called in their stored order on the caller's thread; the index in the stderr
    // message is the sink's position in that order.
    for (size_t i = 0; i < m_sinks.size(); ++i) {
        // A broken sink must not take the caller down; say so once and keep logging elsewhere.
        try {
            m_sinks[i]->log(entity);
        } catch (const std::exception& error) {
            if (!m_sinkFailureReported[i].exchange(true))
                std::fprintf(stderr, "Log sink %zu failed: %s\n", i, error.what());
        } catch (...) {
            if (!m_sinkFailureReported[i].exchange(true))
                std::fprintf(stderr, "Log sink %zu failed\n", i);
        }
    }
}

void Logger::record(LogLevel level, LogType type, const QString& message)
{
    write(LogEntity::make(level, type, message));
}

void Logger::install(std::shared_ptr<Logger> logger)
{
    auto& registry = ServiceRegistry::instance();
    registry.registerSingletonSafe<CoreLogger>(logger);
    registry.registerSingletonSafe(std::move(logger));
}

Logger& Logger::instance()
{
    auto& registry = ServiceRegistry::instance();
    if (auto existing = registry.getIfRegistered<Logger>())
        return *existing;
    install(create());
    return registry.get<Logger>();
}

std::shared_ptr<Logger> Logger::create()
{
    auto& registry = ServiceRegistry::instance();
    const auto variant = registry.getIfRegistered<BuildVariant>();
    const LoggerConfiguration configuration = variant ? variant->loggerConfiguration : LoggerConfiguration{};

    std::vector<std::unique_ptr<LoggerService>> sinks;
    // Without a build variant, the console stays off and the default configuration applies.
    sinks.push_back(std::make_unique<ConsoleLoggerService>(variant && variant->consoleLogging));
    // The database sink exists only when a log store is already registered, since
    // LogWriter::shared() returns nothing otherwise.
    if (auto writer = LogWriter::shared())
        sinks.push_back(std::make_unique<DatabaseLoggerService>(writer));
    sinks.push_back(std::make_unique<FirebaseLoggerService>());
    return std::make_shared<Logger>(configuration, std::move(sinks));
}
