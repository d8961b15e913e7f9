#pragma once

#include "media/WatchdogTimer.h"

#include <QTimer>

// The watchdog's timer on the UI event loop.
class QtWatchdogTimer : public WatchdogTimer {
public:
    QtWatchdogTimer();
    void start(std::chrono::milliseconds interval, std::function<void()> expired) override;
    void cancel() override;
    bool isPending() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
    std::function<void()> m_expired;
};
