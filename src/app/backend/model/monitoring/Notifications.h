#pragma once

#include <QMetaType>

// Which alerts the parent wants about a subject. The camera unit knows the first four;
// `motionDetected` lives only on the station.
struct Notifications {
    Q_GADGET
    Q_PROPERTY(bool unpluggedFromBatteryCharging MEMBER unpluggedFromBatteryCharging)
    Q_PROPERTY(bool batteryLowLevel MEMBER batteryLowLevel)
    Q_PROPERTY(bool childDisconnect MEMBER childDisconnect)
    Q_PROPERTY(bool childAwake MEMBER childAwake)
    Q_PROPERTY(bool motionDetected MEMBER motionDetected)
public:
    bool unpluggedFromBatteryCharging = true;
    bool batteryLowLevel = true;
    bool childDisconnect = true;
    bool childAwake = true;
    bool motionDetected = true;
    bool operator==(const Notifications&) const = default;
};
Q_DECLARE_METATYPE(Notifications)
