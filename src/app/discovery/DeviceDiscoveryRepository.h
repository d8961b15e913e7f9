#pragma once

#include "discovery/DiscoveryDevice.h"

#include <QCoroTask>
#include <QString>

#include <optional>

// What the subject lists ask discovery: which camera unit watches a subject right now.
class DeviceDiscoveryRepository {
public:
    virtual ~DeviceDiscoveryRepository() = default;

    virtual QCoro::Task<std::optional<DiscoveryDevice>> getSlaveDeviceInUse(QString subjectId) = 0;
};
