#pragma once

#include "discovery/DeviceDiscoverer.h"
#include "discovery/DeviceDiscoveryRepository.h"

#include <memory>

// Discovery's answer for the subject lists, read from the one discoverer.
class DeviceDiscoveryRepositoryImpl : public DeviceDiscoveryRepository {
public:
    explicit DeviceDiscoveryRepositoryImpl(std::shared_ptr<DeviceDiscoverer> discoverer);

    QCoro::Task<std::optional<DiscoveryDevice>> getSlaveDeviceInUse(QString subjectId) override;

private:
    std::shared_ptr<DeviceDiscoverer> m_discoverer;
};
