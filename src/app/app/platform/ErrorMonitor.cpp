#include "app/platform/ErrorMonitor.h"

#include "logging/Logger.h"

void ErrorMonitor::run(const std::function<void()>& appRunner)
{
    appRunner();
    // Said after the user interface has started: the first record of a start is "AppStarted".
    Logger::debug(LogType::flow, QStringLiteral("Error monitor not available in this build; the user interface runs without it"));
}
