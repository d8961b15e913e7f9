#pragma once

#include "media/WatchdogTimer.h"

// A watchdog timer that expires only when the test says so: the reconnecter's timing is checked by
// what it schedules, not by waiting.
class ManualWatchdogTimer : public WatchdogTimer {
public:
    void start(std::chrono::milliseconds interval, std::function<void()> expired) override
    {
        ++starts;
        lastInterval = interval;
        m_expired = std::move(expired);
    }
    void cancel() override { m_expired = nullptr; }
    bool isPending() const override { return bool(m_expired); }

    // Expires the pending timer; false when none was pending.
    bool fire()
    {
        auto expired = std::move(m_expired);
        m_expired = nullptr;
        if (!expired)
            return false;
        expired();
        return true;
    }

    int starts = 0;
    std::chrono::milliseconds lastInterval { 0 };

private:
    std::function<void()> m_expired;
};
