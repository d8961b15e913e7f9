/*
 * Trims the table using a count that only jobs on the writer thread read or change.
 */
#include "logging/DatabaseLoggerService.h"

DatabaseLoggerService::DatabaseLoggerService(std::shared_ptr<LogWriter> writer) : m_writer(std::move(writer))
{
    m_writer->post([counter = m_counter](LogStore& store) { *counter = store.countLogs(); });
}

void DatabaseLoggerService::log(const LogEntity& entity)
{
    m_writer->post([counter = m_counter, entity](LogStore& store) {
        // Example: a count of 10001 gives an excess of 10001 - 10000 + 1000 = 1001, which leaves
        // 9000 before the insert.
        if (*counter > kMaxRecords) {
            const int excess = *counter - kMaxRecords + kTrimBatch;
            store.deleteOldestLogs(excess);
            *counter -= excess;
        }
        store.insertLog(entity);
        *counter += 1;
    });
}
