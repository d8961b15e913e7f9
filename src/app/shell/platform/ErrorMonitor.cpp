/*
 * Runs the app runner directly after a debug log line; no monitoring wraps it.
 */
#include "shell/platform/ErrorMonitor.h"

#include "logging/Logger.h"

void ErrorMonitor::run(const std::function<void()>& appRunner)
{
    Logger::debug(LogType::flow, QStringLiteral("Error monitor not available in this build; running the user interface directly"));
    appRunner();
}
