#pragma once

#include <QString>

// A device of the account as the devices screen shows it: whether it is online now, and whether it
// is this installation.
struct DeviceWithState {
    QString deviceId;
    QString deviceName;
    QString deviceType;
    QString platform;
    bool active = false;
    bool isMyDevice = false;

    bool operator==(const DeviceWithState&) const = default;
};
