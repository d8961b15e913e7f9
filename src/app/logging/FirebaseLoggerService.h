#pragma once

#include "logging/LoggerService.h"

// The crash reporter's breadcrumb log. The Linux build has no crash reporter, so it stores nothing.
class FirebaseLoggerService : public LoggerService {
public:
    void log(const LogEntity&) override {}
    bool takesRecords() const override { return false; }
};
