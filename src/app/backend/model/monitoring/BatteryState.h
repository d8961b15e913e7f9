#pragma once

#include <QObject>
#include <QString>

// Whether the camera unit runs on its battery or is charging.
namespace BatteryStates {
Q_NAMESPACE
enum class BatteryState { unplugged, charging, full, unknown };
Q_ENUM_NS(BatteryState)
} // namespace BatteryStates
using BatteryState = BatteryStates::BatteryState;

// The name in any case; anything else is unknown.
BatteryState batteryStateFromName(const QString& name);
