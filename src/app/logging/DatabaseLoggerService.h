#pragma once

#include "logging/LogWriter.h"
#include "logging/LoggerService.h"

#include <memory>

// Keeps the log table at no more than 10001 records. The count lives in memory so an insert needs
// no count query; every step runs on the log writer thread, one after another, which gives the
// count load, each trim and each insert the ordering the count depends on.
class DatabaseLoggerService : public LoggerService {
public:
    static constexpr int kMaxRecords = 10000;
    static constexpr int kTrimBatch = 1000;

    explicit DatabaseLoggerService(std::shared_ptr<LogWriter> writer);

    void log(const LogEntity& entity) override;

    // The in-memory count; only meaningful after the writer has been flushed.
    int counter() const { return *m_counter; }

private:
    std::shared_ptr<LogWriter> m_writer;
    std::shared_ptr<int> m_counter = std::make_shared<int>(0);
};
