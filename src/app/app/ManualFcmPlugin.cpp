#include "app/ManualFcmPlugin.h"

#include "logging/Logger.h"

const QString ManualFcmPlugin::channelName = QStringLiteral("cz.kovrin.wimsyLite/manualFcmChannel");
const QString ManualFcmPlugin::didReceiveRemoteNotificationMethod = QStringLiteral("didReceiveRemoteNotification");

ManualFcmPlugin& ManualFcmPlugin::instance()
{
    static ManualFcmPlugin plugin;
    return plugin;
}

ManualFcmPlugin::ManualFcmPlugin()
    : m_methodChannel(MethodChannel::named(channelName))
{ }

void ManualFcmPlugin::didReceiveRemoteNotification(const QVariantMap& userInfo)
{
    // Unlike the operating system's notification centre, nothing else presents status messages
    // here, so every message goes on, STATUS_MESSAGE included. The host expects no reply.
    m_methodChannel->invokeMethod(didReceiveRemoteNotificationMethod, userInfo);
}
