#pragma once

#include "core/MethodChannel.h"

#include <memory>

class NotificationsService;

// The application's side of the host's push bridge: "didReceiveRemoteNotification" with a map goes
// to NotificationsService.handleRemoteMessage; a non-map is refused; any other method is answered
// "Unimplemented" with the details "Method <name> not implemented".
class ManualFcmChannelHandler {
public:
    static MethodChannel::Reply handle(
        const std::shared_ptr<NotificationsService>& notifications, const QString& method, const QVariant& arguments);
};
