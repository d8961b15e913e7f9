#pragma once

#include "core/log/LogLevel.h"
#include "core/log/LogType.h"

#include <QString>

// The logger as the core layer sees it. The logger itself sits one layer up, because it takes the
// registry and the build variant from here; it registers itself under this interface when it is
// made, so the few lines the core writes reach the same sinks. Before that nothing may log anyway:
// start-up registers the log database first.
class CoreLogger {
public:
    virtual ~CoreLogger() = default;
    virtual void record(LogLevel level, LogType type, const QString& message) = 0;

    static void debug(LogType type, const QString& message) { log(LogLevel::debug, type, message); }
    static void warning(LogType type, const QString& message) { log(LogLevel::warning, type, message); }
    static void error(LogType type, const QString& message) { log(LogLevel::error, type, message); }
    static void log(LogLevel level, LogType type, const QString& message);
};
