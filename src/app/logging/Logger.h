#pragma once

#include "core/log/CoreLogger.h"
#include "core/log/LoggerConfiguration.h"
#include "logging/LogEntity.h"
#include "logging/LoggerService.h"

#include <QString>

#include <atomic>
#include <memory>
#include <vector>

// The application's one logger. The static calls stamp the time, filter by the build variant's
// configuration and hand the record to the console, log database and crash-reporter sinks; they
// return at once and never throw.
//
// The instance is created on the first log call and kept in the service registry; by then the
// registry must hold the log store, or records go to the console only. It is also the core's
// logger (CoreLogger), so lines written below this layer reach the same sinks.
class Logger : public CoreLogger {
public:
    Logger(LoggerConfiguration configuration, std::vector<std::unique_ptr<LoggerService>> sinks);

    static void verbose(LogType type, const QString& message) { log(LogLevel::verbose, type, message); }
    static void debug(LogType type, const QString& message) { log(LogLevel::debug, type, message); }
    static void warning(LogType type, const QString& message) { log(LogLevel::warning, type, message); }
    static void error(LogType type, const QString& message) { log(LogLevel::error, type, message); }
    static void log(LogLevel level, LogType type, const QString& message);
    // Whether a record of this level and type would be kept anywhere: lines that cost something to
    // format (received payloads) are formatted only then.
    static bool takes(LogLevel level, LogType type);

    void write(LogEntity entity);
    void record(LogLevel level, LogType type, const QString& message) override;

    // Registers the logger under its own type and as the core's logger.
    static void install(std::shared_ptr<Logger> logger);

    static Logger& instance();

private:
    static std::shared_ptr<Logger> create();

    LoggerConfiguration m_configuration;
    std::vector<std::unique_ptr<LoggerService>> m_sinks;
    std::unique_ptr<std::atomic<bool>[]> m_sinkFailureReported;
    bool m_anySinkTakesRecords = false;
};
