#pragma once

#include "messaging/model/DeviceRole.h"

#include <QString>
#include <QStringList>

#include <optional>

// Another device of the account that is online now, as its last ping or pong described it.
struct DiscoveryDevice {
    QString deviceId;
    DeviceRole role = DeviceRole::undefined;
    QStringList subjectIds;
    QString deviceName;
    bool isPlaybackActive = false;
    std::optional<QString> coreVersion;
    bool active = true;

    bool operator==(const DiscoveryDevice&) const = default;
};
