#pragma once

#include "backend/model/device/DeviceWithState.h"
#include "core/Result.h"

#include <QCoroTask>
#include <QList>

#include <memory>

class DeviceDiscoverer;
class DeviceRepository;
class UserRepository;

// The account's devices for the devices screen: which are online now, and this installation first.
class GetDevicesWithStateUseCase {
public:
    GetDevicesWithStateUseCase(std::shared_ptr<UserRepository> users, std::shared_ptr<DeviceRepository> devices,
        std::shared_ptr<DeviceDiscoverer> discoverer);

    QCoro::Task<Result<QList<DeviceWithState>>> execute(bool forceReload);

private:
    std::shared_ptr<UserRepository> m_users;
    std::shared_ptr<DeviceRepository> m_devices;
    std::shared_ptr<DeviceDiscoverer> m_discoverer;
};
