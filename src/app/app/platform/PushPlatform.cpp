/*
 * Each push call only writes one debug record under the firebase log type; the background handler
 * and the three presentation flags it is given are ignored, and nothing is kept.
 */
#include "app/platform/PushPlatform.h"

#include "logging/Logger.h"

void PushPlatform::initialize()
{
    Logger::debug(LogType::firebase, QStringLiteral("Push platform not available in this build"));
}

void PushPlatform::onBackgroundMessage(BackgroundHandler)
{
    Logger::debug(LogType::firebase, QStringLiteral("Push platform not available: background handler not registered"));
}

void PushPlatform::setForegroundNotificationPresentationOptions(bool, bool, bool)
{
    Logger::debug(LogType::firebase, QStringLiteral("Push platform not available: presentation options not set"));
}
