#pragma once

#include "messaging/model/WireEnum.h"

#include <array>

// Device discovery on the group's discovery topic.
// Travels as the value's name.
enum class InfoMessageSubtype {
    ping,
    pong,
    bye,
    deviceDeleted,
    monitoringAccepted,
    monitoringRejected,
    deviceUpdated,
    snapshot,
};

template <>
struct WireNames<InfoMessageSubtype> {
    static constexpr const char* label = "InfoMessageSubtype";
    static constexpr std::array names{"ping", "pong", "bye", "deviceDeleted", "monitoringAccepted", "monitoringRejected", "deviceUpdated", "snapshot"};
};
