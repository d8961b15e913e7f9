#pragma once

#include "messaging/model/WireEnum.h"

#include <array>

// Signalling of the peer connection between the station and one camera unit.
// Travels as the value's name.
enum class RtcMessageSubtype {
    sdp,
    addIce,
    removeIce,
    bye,
};

template <>
struct WireNames<RtcMessageSubtype> {
    static constexpr const char* label = "RtcMessageSubtype";
    static constexpr std::array names{"sdp", "addIce", "removeIce", "bye"};
};
