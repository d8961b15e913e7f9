/*
 * Builds the devices screen's list from the devices the backend holds for the group, marking each
 * one online when the discoverer currently lists it as active, and puts this installation first.
 * The group id, the own device id and the device list are fetched in that order; any of them
 * failing throws out of the block, and executeSafeAsync hands that back as a failed Result instead
 * of a list.
 */
#include "discovery/usecase/GetDevicesWithStateUseCase.h"

#include "backend/model/device/DevicePlatform.h"
#include "backend/repository/DeviceRepository.h"
#include "backend/repository/UserRepository.h"
#include "core/ExecuteSafeAsync.h"
#include "discovery/DeviceDiscoverer.h"

#include <algorithm>

GetDevicesWithStateUseCase::GetDevicesWithStateUseCase(std::shared_ptr<UserRepository> users,
    std::shared_ptr<DeviceRepository> devices, std::shared_ptr<DeviceDiscoverer> discoverer)
    : m_users(std::move(users))
    , m_devices(std::move(devices))
    , m_discoverer(std::move(discoverer))
{ }

QCoro::Task<Result<QList<DeviceWithState>>> GetDevicesWithStateUseCase::execute(bool forceReload)
{
    auto block = [this, forceReload]() -> QCoro::Task<QList<DeviceWithState>> {
        const QString groupId = (co_await m_users->getGroupId()).valueOrThrow();
        const QString ownId = (co_await m_devices->getDeviceId()).valueOrThrow();
        const QList<DeviceResponse> devices = (co_await m_devices->getDevices(groupId, forceReload)).valueOrThrow();

        QList<DeviceWithState> list;
        for (const DeviceResponse& device : devices) {
            DeviceWithState entry;
            entry.deviceId = device.uuid;
            entry.deviceName = device.name;
            entry.deviceType = device.deviceType;
            // One device without its platform must not hide the whole list.
            entry.platform = device.platformResponseDTO ? device.platformResponseDTO->name
                                                        : devicePlatformName(DevicePlatform::unknown);
            // A device the backend knows but discovery has not heard from, or has heard bye from,
            // is offline.
            const auto online = m_discoverer->getDevice(device.uuid);
            entry.active = online && online->active;
            entry.isMyDevice = device.uuid == ownId;
            list.append(entry);
        }
        // Own device first, the rest by id: ids b (own), a, c give b, a, c.
        std::stable_sort(list.begin(), list.end(), [](const DeviceWithState& a, const DeviceWithState& b) {
            if (a.isMyDevice != b.isMyDevice)
                return a.isMyDevice;
            return a.deviceId < b.deviceId;
        });
        co_return list;
    };
    co_return co_await executeSafeAsync<QList<DeviceWithState>>(std::move(block));
}
