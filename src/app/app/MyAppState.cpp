#include "app/MyAppState.h"

#include "app/ManualFcmChannelHandler.h"
#include "app/ManualFcmPlugin.h"
#include "backend/push/NotificationsService.h"
#include "core/ServiceRegistry.h"
#include "logging/Logger.h"

void MyAppState::initState()
{
    Logger::debug(LogType::flow, QStringLiteral("AppStarted"));
    const auto notifications = ServiceRegistry::instance().getIfRegistered<NotificationsService>();
    if (!notifications)
        return;
    QCoro::connect(notifications->start(), this, [] {});
    // Remote notifications the host hands over (another launch with --remote-notification).
    ManualFcmPlugin::instance().methodChannel()->setMethodCallHandler(
        [notifications](const QString& method, const QVariant& arguments) {
            return ManualFcmChannelHandler::handle(notifications, method, arguments);
        });
}
