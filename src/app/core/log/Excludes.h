#pragma once

#include "core/log/LoggerFilter.h"

// Drops the records whose type is in the list.
class Excludes : public LoggerFilter {
public:
    using LoggerFilter::LoggerFilter;
    bool lets(LogType type) const override { return !types().contains(type); }
};
