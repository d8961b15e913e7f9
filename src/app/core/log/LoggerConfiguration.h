#pragma once

#include "core/log/Excludes.h"
#include "core/log/LogLevel.h"

// What the logger lets through: records at or above `level` whose type is not excluded.
struct LoggerConfiguration {
    LogLevel level = LogLevel::verbose;
    Excludes excludes;

    bool lets(LogLevel recordLevel, LogType type) const
    {
        return static_cast<int>(recordLevel) >= static_cast<int>(level) && excludes.lets(type);
    }
};
