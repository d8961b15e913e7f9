#pragma once

#include "messaging/model/WireEnum.h"

#include <array>

// The role of a device in the account: a camera unit ("slave"), a monitoring station ("master"),
// not yet decided, or any of them.
// Travels as the value's name.
enum class DeviceRole {
    slave,
    master,
    undefined,
    any,
};

template <>
struct WireNames<DeviceRole> {
    static constexpr const char* label = "DeviceRole";
    static constexpr std::array names{"slave", "master", "undefined", "any"};
};
