#pragma once

#include "backend/model/device/DeviceWithState.h"
#include "core/BaseViewModel.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class DeviceDiscoverer;
class DeviceRepository;
class GetDevicesWithStateUseCase;
class NotificationsService;
class UserRepository;
struct FcmMessage;

// Drives the devices page: the account's devices with whether each is online, this installation
// first; renaming and removing the others. The list follows discovery and group changes.
class DevicesViewModel : public BaseViewModel {
    Q_OBJECT
    QML_ELEMENT
    // Maps {deviceId, deviceName, deviceType, platform, icon, active, isMyDevice}.
    Q_PROPERTY(QVariantList devices READ devicesValue NOTIFY devicesChanged)
    Q_PROPERTY(bool hasDevices READ hasDevices NOTIFY devicesChanged)
public:
    struct Services {
        std::shared_ptr<GetDevicesWithStateUseCase> devicesWithState;
        std::shared_ptr<UserRepository> users;
        std::shared_ptr<DeviceRepository> devices;
        std::shared_ptr<NotificationsService> notifications;
        std::shared_ptr<DeviceDiscoverer> discoverer;

        static Services fromRegistry();
    };

    explicit DevicesViewModel(QObject* parent = nullptr);
    DevicesViewModel(Services services, QObject* parent = nullptr);

    const std::optional<QList<DeviceWithState>>& deviceList() const { return m_devices; }
    bool hasDevices() const { return m_devices.has_value(); }

    // The picture of a device's platform.
    static QString iconFor(const QString& platform);

    // The first load (no refresh); from then on discovery's changes reload the list quietly and a
    // group change reloads it fresh from the backend.
    Q_INVOKABLE void start();
    Q_INVOKABLE void loadDevices(bool refresh);
    // The name is trimmed; a blank one is refused.
    Q_INVOKABLE void renameDevice(const QString& deviceId, const QString& name);
    // Another device only: removing this installation would end the station's own session.
    Q_INVOKABLE void deleteDevice(const QString& deviceId);

Q_SIGNALS:
    void devicesChanged();

private:
    QCoro::Task<void> fetchDevices(bool refresh, bool showLoader);
    void reload(bool refresh, bool showLoader);
    void onFcmMessage(const FcmMessage& message);
    QVariantList devicesValue() const;

    Services m_services;
    std::optional<QList<DeviceWithState>> m_devices;
    bool m_started = false;
};
