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
    // Remote notifications the host hands over (another launch with --remote-notification). The
    // channel belongs to the process and outlives the services: it holds the service weakly, so a
    // station that goes takes its service, repositories and HTTP client (and what is in flight) along.
    std::weak_ptr<NotificationsService> weak = notifications;
    ManualFcmPlugin::instance().methodChannel()->setMethodCallHandler(
        [weak](const QString& method, const QVariant& arguments) {
            if (const auto service = weak.lock())
                return ManualFcmChannelHandler::handle(service, method, arguments);
            return MethodChannel::Reply::error(
                QStringLiteral("Unavailable"), QStringLiteral("The notifications service has ended"));
        });
}
