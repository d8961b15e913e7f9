#pragma once

#include "shell/BaseViewModel.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

class DeviceRepository;
class RouterConfiguration;
class ServerSettingsRepository;
class StorageRepository;
class UserRepository;

// The start-up decision: server settings, this installation's device id, the stored user and the
// onboarding flag, each needed before the next; then where the user starts. A failed step leaves
// its message for the splash to show with a way to try again.
class SplashViewModel : public BaseViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString failure READ failure NOTIFY failureChanged)
public:
    // Takes its repositories and the root router's configuration from the service registry.
    explicit SplashViewModel(QObject* parent = nullptr);
    SplashViewModel(std::shared_ptr<ServerSettingsRepository> settings, std::shared_ptr<DeviceRepository> devices,
        std::shared_ptr<StorageRepository> storage, std::shared_ptr<UserRepository> users, RouterConfiguration* router,
        QObject* parent = nullptr);

    // The message of the step that failed last, empty while none has failed.
    QString failure() const { return m_failure; }

    Q_INVOKABLE void loadSettings();

Q_SIGNALS:
    void navigateEvent(const QString& path);
    void failureChanged();

private:
    QCoro::Task<void> decide();

    std::shared_ptr<ServerSettingsRepository> m_settings;
    std::shared_ptr<DeviceRepository> m_devices;
    std::shared_ptr<StorageRepository> m_storage;
    std::shared_ptr<UserRepository> m_users;
    RouterConfiguration* m_router;
    QString m_failure;
};
