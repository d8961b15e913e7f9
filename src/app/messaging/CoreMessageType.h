#pragma once

#include "messaging/model/WireEnum.h"

#include <array>

// The kind of a message; each kind has its own broker in a Messenger.
// Travels as the value's name.
enum class CoreMessageType {
    rtc,
    status,
    control,
    info,
    pairing,
};

template <>
struct WireNames<CoreMessageType> {
    static constexpr const char* label = "CoreMessageType";
    static constexpr std::array names{"rtc", "status", "control", "info", "pairing"};
};
