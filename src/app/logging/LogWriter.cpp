/*
 * Runs jobs posted from any thread on one worker thread, in posting order. post() appends under
 * m_mutex and wakes run(), which takes the whole queue and hands it to runBatch() inside one store
 * transaction. m_posted and m_done let flush() wait for a point in the queue.
 */
#include "logging/LogWriter.h"

#include "core/ServiceRegistry.h"

#include <cstdio>
#include <exception>

// m_thread is the last member, so it starts only after the queue, mutex and condition variables it
// uses exist.
LogWriter::LogWriter(std::shared_ptr<LogStore> store) : m_store(std::move(store)), m_thread([this] { run(); }) {}

// Jobs still queued when stopping is set are run before run() returns, so the join waits for all
// of them.
LogWriter::~LogWriter()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

std::shared_ptr<LogWriter> LogWriter::shared()
{
    auto& registry = ServiceRegistry::instance();
    if (auto writer = registry.getIfRegistered<LogWriter>())
        return writer;
    auto store = registry.getIfRegistered<LogStore>();
    if (!store)
        return nullptr;
    registry.registerSingletonSafe(std::make_shared<LogWriter>(std::move(store)));
    return registry.getIfRegistered<LogWriter>();
}

void LogWriter::post(Job job)
{
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(job));
        ++m_posted;
    }
    m_wake.notify_one();
}

void LogWriter::flush()
{
    std::unique_lock lock(m_mutex);
    // Example: with 7 jobs posted and 4 done, the call waits until m_done reaches 7; jobs posted
    // later are not waited for. Never call it from a job, since that job's own batch would have to
    // finish first.
    const quint64 target = m_posted;
    m_drained.wait(lock, [&] { return m_done >= target; });
}

void LogWriter::run()
{
    for (;;) {
        std::deque<Job> batch;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty() && m_stopping)
                return;
            batch.swap(m_queue);
        }
        const auto count = batch.size();
        runBatch(batch);
        {
            std::lock_guard lock(m_mutex);
            m_done += count;
        }
        m_drained.notify_all();
    }
}

void LogWriter::runBatch(std::deque<Job>& batch)
{
    // Each job has its own catch, so one failing job neither stops the rest nor aborts the batch's
    // transaction.
    auto runAll = [&] {
        for (Job& job : batch) {
            try {
                job(*m_store);
            } catch (const std::exception& error) {
                reportFailure(error.what());
            } catch (...) {
                reportFailure("unknown error");
            }
        }
    };
    try {
        m_store->inTransaction(runAll);
    } catch (const std::exception& error) {
        reportFailure(error.what());
    } catch (...) {
        reportFailure("unknown error");
    }
}

void LogWriter::reportFailure(const char* what)
{
    // Said once: a broken log database would otherwise flood stderr with one line per record.
    if (!m_reported.exchange(true))
        std::fprintf(stderr, "Log database write failed, records are not stored: %s\n", what);
}
