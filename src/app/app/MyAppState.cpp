#include "app/MyAppState.h"

#include "logging/Logger.h"

void MyAppState::initState()
{
    Logger::debug(LogType::flow, QStringLiteral("AppStarted"));
}
