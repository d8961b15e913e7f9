/*
 * Puts the watchdog timer on a single-shot QTimer that holds one expiry callback, which the
 * timeout hands over exactly once.
 */
#include "media/QtWatchdogTimer.h"

QtWatchdogTimer::QtWatchdogTimer()
{
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        // The action may start the timer again, which replaces m_expired.
        auto expired = std::move(m_expired);
        // Nulling explicitly leaves no leftover callback, whatever the move left behind.
        m_expired = nullptr;
        if (expired)
            expired();
    });
}

void QtWatchdogTimer::start(std::chrono::milliseconds interval, std::function<void()> expired)
{
    m_expired = std::move(expired);
    m_timer.start(interval);
}

void QtWatchdogTimer::cancel()
{
    // Dropping the callback too keeps a stale expiry from running later.
    m_timer.stop();
    m_expired = nullptr;
}
