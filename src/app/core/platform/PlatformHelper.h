#pragma once

#include <QString>

#include <functional>
#include <memory>

// The platform-abstraction service: local notifications and the platform language.
class PlatformHelper {
public:
    // Called with the payload of a notification the user clicked.
    using TapHandler = std::function<void(const QString& payload)>;

    virtual ~PlatformHelper() = default;

    // The process-wide instance, created on first access.
    static std::shared_ptr<PlatformHelper> instance();

    // Connects to the platform's notification facility; taps on this process's notifications go to
    // onTap from then on. Calling it again starts over with the new handler.
    virtual void initLocalNotificationsPlugin(TapHandler onTap) = 0;
    // Shows a notification. Every notification of the station has the same id, so the new one
    // replaces the one shown before.
    virtual void showLocalNotification(int id, const QString& title, const QString& payload, const QString& body) = 0;
    // Withdraws the notification shown last, if any (nothing could serve its tap any more).
    virtual void cancelLocalNotifications() = 0;
    virtual bool isNotificationsPermissionGranted() const = 0;

    // The first two characters of the platform locale name when it is longer than two characters,
    // otherwise "en".
    QString languageCode() const { return languageCodeOf(platformLocaleName()); }
    static QString languageCodeOf(const QString& localeName);

protected:
    virtual QString platformLocaleName() const = 0;
};
