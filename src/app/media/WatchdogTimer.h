#pragma once

#include <chrono>
#include <functional>

// A one-shot timer as the reconnecter needs it. Behind an interface so that a test can fire it by
// hand instead of waiting.
class WatchdogTimer {
public:
    virtual ~WatchdogTimer() = default;
    // Replaces a pending expiry: at most one is ever outstanding.
    virtual void start(std::chrono::milliseconds interval, std::function<void()> expired) = 0;
    virtual void cancel() = 0;
    virtual bool isPending() const = 0;
};
