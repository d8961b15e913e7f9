#pragma once

#include <QString>

// This computer as a device of the account: its name and its hardware model.
struct DeviceInfo {
    QString name;
    QString type;

    bool operator==(const DeviceInfo&) const = default;
};
