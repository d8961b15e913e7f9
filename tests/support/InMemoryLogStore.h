#pragma once

#include "logging/LogStore.h"

#include <QList>

#include <algorithm>
#include <mutex>
#include <stdexcept>

// A log table in memory, with the same oldest-first deletion as the real one. Reads from the test
// thread happen after LogWriter::flush(), but the lock keeps the two threads honest anyway.
class InMemoryLogStore : public LogStore {
public:
    int countLogs() override
    {
        std::lock_guard lock(m_mutex);
        return int(m_rows.size());
    }
    void insertLog(const LogEntity& entity) override
    {
        std::lock_guard lock(m_mutex);
        if (failInserts)
            throw std::runtime_error("disk I/O error");
        LogEntity stored = entity;
        stored.id = ++m_nextId;
        m_rows.append(stored);
    }
    void deleteOldestLogs(int count) override
    {
        std::lock_guard lock(m_mutex);
        std::stable_sort(m_rows.begin(), m_rows.end(),
                         [](const LogEntity& a, const LogEntity& b) { return a.timestamp < b.timestamp; });
        m_rows.remove(0, std::min<qsizetype>(count, m_rows.size()));
        deleted.append(count);
    }

    // Fills the table without going through the logger, as an earlier run would have left it.
    void seed(int count, qint64 firstTimestamp = 1)
    {
        std::lock_guard lock(m_mutex);
        for (int i = 0; i < count; ++i) {
            LogEntity entity;
            entity.timestamp = firstTimestamp + i;
            entity.message = QStringLiteral("old %1").arg(i);
            entity.id = ++m_nextId;
            m_rows.append(entity);
        }
    }
    QList<LogEntity> rows() const
    {
        std::lock_guard lock(m_mutex);
        return m_rows;
    }

    QList<int> deleted;
    bool failInserts = false;

private:
    mutable std::mutex m_mutex;
    QList<LogEntity> m_rows;
    qint64 m_nextId = 0;
};
