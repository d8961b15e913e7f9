#pragma once

#include "monitoring/discovery/DiscoveryDevice.h"

#include <QCoroTask>
#include <QString>

#include <optional>

// The live list of the account's online devices, kept from the group's discovery topic. One
// discoverer exists for the whole run.
class DeviceDiscoverer {
public:
    virtual ~DeviceDiscoverer() = default;

    // The first camera unit, in the order devices appeared, that watches the subject.
    virtual std::optional<DiscoveryDevice> getSlaveDevice(const QString& subjectId) const = 0;
    virtual std::optional<DiscoveryDevice> getDevice(const QString& deviceId) const = 0;
    // Leaves the account's broker topics; the list stays.
    virtual QCoro::Task<void> disconnectFromGroup() = 0;
};
