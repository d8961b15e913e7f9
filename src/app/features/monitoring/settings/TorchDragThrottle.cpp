/*
 * Holds the last value sent with its time, plus at most one waiting value. change(), due() and
 * release() each decide from these whether a value goes, and sent() records each value that does.
 */
#include "features/monitoring/settings/TorchDragThrottle.h"

std::optional<int> TorchDragThrottle::change(int value, qint64 now)
{
    // With no earlier send, the first value always goes at once.
    if (m_lastSentAt && now - *m_lastSentAt < kInterval) {
        m_waiting = value;
        return std::nullopt;
    }
    return sent(value, now);
}

std::optional<qint64> TorchDragThrottle::dueAt() const
{
    if (!m_waiting || !m_lastSentAt)
        return std::nullopt;
    return *m_lastSentAt + kInterval;
}

std::optional<int> TorchDragThrottle::due(qint64 now)
{
    if (!m_waiting || (m_lastSentAt && now - *m_lastSentAt < kInterval))
        return std::nullopt;
    return sent(*m_waiting, now);
}

std::optional<int> TorchDragThrottle::release(int value, qint64 now)
{
    m_waiting.reset();
    // Compared before the reset below. When nothing was sent during the drag, the final value
    // always goes.
    const bool wentAlready = m_lastSent == value;
    // The next drag starts afresh: its release sends whatever the unit has by then.
    m_lastSent.reset();
    if (wentAlready)
        return std::nullopt;
    sent(value, now);
    // m_lastSentAt stays, so a new drag within 100 ms of this release is still held back.
    m_lastSent.reset();
    return value;
}

std::optional<int> TorchDragThrottle::sent(int value, qint64 now)
{
    m_waiting.reset();
    m_lastSent = value;
    m_lastSentAt = now;
    return value;
}
