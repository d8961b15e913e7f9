#pragma once

#include "logging/LogStore.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// The one worker thread of the application: it runs the log table's writes in the order they were
// posted, so a log call on the UI thread only queues a job and returns. A failing write is reported
// once on stderr and the writer goes on with the next job.
class LogWriter {
public:
    using Job = std::function<void(LogStore&)>;

    explicit LogWriter(std::shared_ptr<LogStore> store);
    ~LogWriter();
    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;

    // The writer of the log store in the service registry, made on first use; nothing while no
    // log store is registered.
    static std::shared_ptr<LogWriter> shared();

    void post(Job job);
    // Waits until every job posted before the call has run. Tests and shutdown use it.
    void flush();

    LogStore& store() { return *m_store; }

private:
    void run();
    void runBatch(std::deque<Job>& batch);
    void reportFailure(const char* what);

    std::shared_ptr<LogStore> m_store;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_drained;
    std::deque<Job> m_queue;
    quint64 m_posted = 0;
    quint64 m_done = 0;
    bool m_stopping = false;
    std::atomic<bool> m_reported{false};
    std::thread m_thread;
};
