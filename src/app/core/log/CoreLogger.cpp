/*
 * Forwards the core's log lines to whatever logger is registered in the registry.
 */
#include "core/log/CoreLogger.h"

#include "core/ServiceRegistry.h"

void CoreLogger::log(LogLevel level, LogType type, const QString& message)
{
    // Looked up on every call; when none is registered, the line is dropped.
    if (const auto logger = ServiceRegistry::instance().getIfRegistered<CoreLogger>())
        logger->record(level, type, message);
}
