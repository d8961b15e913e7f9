#pragma once

#include "backend/model/monitoring/BatteryState.h"

#include <QMetaType>

// The camera unit's battery: level in percent and its state.
struct Battery {
    Q_GADGET
    Q_PROPERTY(int level MEMBER level)
    Q_PROPERTY(BatteryState state MEMBER state)
public:
    int level = 0;
    BatteryState state = BatteryState::unknown;
    bool operator==(const Battery&) const = default;
};
Q_DECLARE_METATYPE(Battery)
