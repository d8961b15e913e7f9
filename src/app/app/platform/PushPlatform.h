#pragma once

#include <QVariantMap>

#include <functional>

// The push and analytics platform. The Linux build has no push service yet; the calls only say
// so at debug level.
class PushPlatform {
public:
    using BackgroundHandler = std::function<void(const QVariantMap& message)>;

    static void initialize();
    static void onBackgroundMessage(BackgroundHandler handler);
    static void setForegroundNotificationPresentationOptions(bool alert, bool badge, bool sound);
};
