/*
 * Checks a method-channel call and hands a notification map to the service without waiting:
 * success is returned as soon as handling starts, so it does not mean the message was processed.
 */
#include "app/ManualFcmChannelHandler.h"

#include "app/ManualFcmPlugin.h"
#include "backend/push/NotificationsService.h"
#include "logging/Logger.h"

MethodChannel::Reply ManualFcmChannelHandler::handle(
    const std::shared_ptr<NotificationsService>& notifications, const QString& method, const QVariant& arguments)
{
    if (method != ManualFcmPlugin::didReceiveRemoteNotificationMethod)
        return MethodChannel::Reply::error(QStringLiteral("Unimplemented"), QString(),
            QStringLiteral("Method ") + method + QStringLiteral(" not implemented"));
    if (arguments.typeId() != QMetaType::QVariantMap) {
        Logger::warning(LogType::firebase, QStringLiteral("Remote notification ignored: not a map"));
        return MethodChannel::Reply::error(QStringLiteral("BadArguments"),
            QStringLiteral("The argument of ") + method + QStringLiteral(" must be a map"));
    }
    // The empty continuation has the service object as its context; nothing reads the task's
    // result.
    QCoro::connect(notifications->handleRemoteMessage(arguments.toMap()), notifications.get(), [] {});
    return MethodChannel::Reply::success();
}
