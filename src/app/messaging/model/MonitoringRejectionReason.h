#pragma once

#include "messaging/model/WireEnum.h"

#include <array>

// Why a device refused a call-to-monitor request.
// Travels as the value's name.
enum class MonitoringRejectionReason {
    isMaster,
    isSlave,
    inBackground,
    unimplemented,
};

template <>
struct WireNames<MonitoringRejectionReason> {
    static constexpr const char* label = "MonitoringRejectionReason";
    static constexpr std::array names{"isMaster", "isSlave", "inBackground", "unimplemented"};
};
