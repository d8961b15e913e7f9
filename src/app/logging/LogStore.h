#pragma once

#include "logging/LogEntity.h"

#include <functional>

// What the logger needs from the log table. The log writer thread is its only caller, so an
// implementation may do blocking I/O; a failure is reported by throwing.
class LogStore {
public:
    virtual ~LogStore() = default;
    virtual int countLogs() = 0;
    virtual void insertLog(const LogEntity& entity) = 0;
    // Deletes the n records with the oldest timestamps.
    virtual void deleteOldestLogs(int count) = 0;
    // Groups a batch of writes, so a burst of records costs one commit.
    virtual void inTransaction(const std::function<void()>& work) { work(); }
};
