#pragma once

#include "logging/LogEntity.h"

// A destination of log records. log() must return at once.
class LoggerService {
public:
    virtual ~LoggerService() = default;
    virtual void log(const LogEntity& entity) = 0;
    // Whether log() keeps anything at all: a caller may skip formatting a line nobody keeps.
    virtual bool takesRecords() const { return true; }
};
