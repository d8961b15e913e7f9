#pragma once

#include <nlohmann/json.hpp>

// What a tool does and hears, one compact JSON object per line on standard output, flushed at
// once so a test or a script reading the pipe sees each event as it happens.
class EventLog {
public:
    static void write(const nlohmann::ordered_json& event);
};
