#pragma once

#include "messaging/model/WireEnum.h"

#include <array>

// Whether the announcing device's application is in front of its user.
// Travels as the value's name.
enum class AppState {
    background,
    foreground,
};

template <>
struct WireNames<AppState> {
    static constexpr const char* label = "AppState";
    static constexpr std::array names{"background", "foreground"};
};
