#pragma once

#include "core/MethodChannel.h"

#include <QVariantMap>

#include <memory>

// The host's bridge for remote notifications handed to the program from outside (another launch
// with --remote-notification): each is sent over the method channel
// "cz.kovrin.wimsyLite/manualFcmChannel" as "didReceiveRemoteNotification" with the map unchanged.
// A notification handed over before the application installed its handler waits for it. Exactly
// one per process, made on first use.
class ManualFcmPlugin {
public:
    static const QString channelName;
    static const QString didReceiveRemoteNotificationMethod;

    static ManualFcmPlugin& instance();

    std::shared_ptr<MethodChannel> methodChannel() const { return m_methodChannel; }
    void didReceiveRemoteNotification(const QVariantMap& userInfo);

private:
    ManualFcmPlugin();

    std::shared_ptr<MethodChannel> m_methodChannel;
};
