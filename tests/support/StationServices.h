#pragma once

#include "app/Dependencies.h"
#include "backend/repository/DeviceRepository.h"
#include "backend/repository/MqttSettingsRepository.h"
#include "backend/repository/UserRepository.h"
#include "backend/storage/PreferenceStore.h"
#include "core/BuildVariant.h"
#include "core/ServiceRegistry.h"
#include "discovery/DeviceDiscoverer.h"
#include "l10n/LocalizationScope.h"

#include <QCoroTask>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

// The station's services as start-up registers them (development variant), against a backend, with
// settings and data of their own in a temporary HOME: every start is a first start unless a test
// stores something before. No desktop keyring: credentials go to the private file at once.
class StationServices {
public:
    // `language` ("ar", "he", "de"…) is the user's language, as LANGUAGE chooses it for a user.
    // `home`, when given, is used instead of a new temporary one: the same installation again.
    explicit StationServices(
        const QString& baseUrl, const QString& language = QStringLiteral("en"), const QString& home = {})
        : m_homePath(home.isEmpty() ? m_home.path() : home)
    {
        const QDir dir(m_homePath);
        qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CACHE_HOME", dir.filePath(QStringLiteral("cache")).toUtf8());
        qputenv("WIMSY_BASE_URL", baseUrl.toUtf8());
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
        ServiceRegistry::instance().reset();
        initVariant(BuildVariant::development());
        // Registered first, so start-up keeps it instead of the process's system language.
        ServiceRegistry::instance().registerSingletonSafe(std::make_shared<LocalizationScope>(QStringList { language }));
        initDependencies();
    }
    ~StationServices()
    {
        ServiceRegistry::instance().reset();
        // Services handed to deleteLater go with this station, not in the next one's event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    StationServices(const StationServices&) = delete;
    StationServices& operator=(const StationServices&) = delete;

    template <typename T> T& get() { return ServiceRegistry::instance().get<T>(); }
    QString home() const { return m_homePath; }

    // This installation's device id (registering it on the first call).
    QString deviceId() { return QCoro::waitFor(get<DeviceRepository>().getDeviceId()).value().value_or(QString()); }
    // Signs in as the user does on the login screen; the user, or nothing with the reason logged.
    std::optional<UserResponse> signIn(const QString& email, const QString& password)
    {
        const auto user = QCoro::waitFor(get<UserRepository>().login(deviceId(), email, password));
        if (!user.isSuccess()) {
            qWarning("sign-in failed: %s", qPrintable(user.exceptionText()));
            return std::nullopt;
        }
        return *user.value();
    }
    // Hands discovery the account's broker settings, as the home screen does.
    void joinDiscovery(const QString& groupId)
    {
        get<DeviceDiscoverer>().setSettings(QCoro::waitFor(get<MqttSettingsRepository>().getMqttSettings(groupId)));
    }
    std::optional<QString> stored(const QString& key)
    {
        return QCoro::waitFor(get<PreferenceStore>().getString(key));
    }

private:
    QTemporaryDir m_home;
    QString m_homePath;
};
