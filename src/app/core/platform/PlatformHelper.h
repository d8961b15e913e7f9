#pragma once

#include <QString>

#include <memory>

// The platform-abstraction service: local notifications and the platform language.
class PlatformHelper {
public:
    virtual ~PlatformHelper() = default;

    // The process-wide instance, created on first access.
    static std::shared_ptr<PlatformHelper> instance();

    virtual void initLocalNotificationsPlugin() = 0;
    virtual void showLocalNotification(const QString& title, const QString& body, const QString& payload) = 0;
    virtual bool isNotificationsPermissionGranted() const = 0;

    // The first two characters of the platform locale name when it is longer than two characters,
    // otherwise "en".
    QString languageCode() const { return languageCodeOf(platformLocaleName()); }
    static QString languageCodeOf(const QString& localeName);

protected:
    virtual QString platformLocaleName() const = 0;
};
