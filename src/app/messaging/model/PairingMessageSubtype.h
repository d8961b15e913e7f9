#pragma once

#include "messaging/model/WireEnum.h"

#include <array>

// The pairing exchange between the producer and the consumer of a pairing code.
// Travels as the value's name.
enum class PairingMessageSubtype {
    request,
    response,
    responseack,
};

template <>
struct WireNames<PairingMessageSubtype> {
    static constexpr const char* label = "PairingMessageSubtype";
    static constexpr std::array names{"request", "response", "responseack"};
};
