/*
 * Keeps the times of failed pairing attempts per device, within the configured window, and for all
 * devices together, within one minute. isBlocked first prunes old times and then compares each
 * count with its configured limit.
 */
#include "core/PairingAttemptLimiter.h"

#include "core/BackendConfig.h"

namespace {
constexpr qint64 minuteMs = 60 * 1000;
}

PairingAttemptLimiter::PairingAttemptLimiter(const BackendConfig& config)
    : m_config(config)
{ }

void PairingAttemptLimiter::prune(qint64 nowMs)
{
    for (auto it = m_deviceFailures.begin(); it != m_deviceFailures.end();) {
        // A failure exactly one window old is already dropped: with a 60000 ms window, a failure
        // at 1000 is gone at 61000.
        it->removeIf([&](qint64 at) { return at <= nowMs - m_config.pairingFailureWindowMs; });
        it = it->isEmpty() ? m_deviceFailures.erase(it) : std::next(it);
    }
    m_recentFailures.removeIf([&](qint64 at) { return at <= nowMs - minuteMs; });
}

bool PairingAttemptLimiter::isBlocked(const QString& deviceUuid, qint64 nowMs)
{
    prune(nowMs);
    return m_deviceFailures.value(deviceUuid).size() >= m_config.pairingMaxFailures
        || m_recentFailures.size() >= m_config.pairingMaxFailuresPerMinute;
}

void PairingAttemptLimiter::recordFailure(const QString& deviceUuid, qint64 nowMs)
{
    m_deviceFailures[deviceUuid].append(nowMs);
    m_recentFailures.append(nowMs);
}

void PairingAttemptLimiter::recordSuccess(const QString& deviceUuid)
{
    // Only the device's own history is cleared, and the shared per-minute list keeps its failures.
    m_deviceFailures.remove(deviceUuid);
}
