#pragma once

#include "logging/LoggerService.h"

// Prints the display line on stderr in development builds; production builds print nothing.
class ConsoleLoggerService : public LoggerService {
public:
    explicit ConsoleLoggerService(bool enabled) : m_enabled(enabled) {}
    void log(const LogEntity& entity) override;
    bool takesRecords() const override { return m_enabled; }

private:
    bool m_enabled;
};
