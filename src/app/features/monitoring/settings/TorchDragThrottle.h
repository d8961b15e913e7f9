#pragma once

#include <QtGlobal>

#include <optional>

// The light slider sends the unit's torch while it is dragged, but at most one control per 100 ms:
// a value that comes sooner waits for the end of the interval (only the newest waiting value goes),
// and the release sends the final value unless it already went. Times are milliseconds of any
// monotonic clock.
class TorchDragThrottle {
public:
    static constexpr qint64 kInterval = 100;

    // A new slider value at `now`: the value to send now, if any. Otherwise it waits (dueAt()).
    std::optional<int> change(int value, qint64 now);
    // When the waiting value may go; absent when none waits.
    std::optional<qint64> dueAt() const;
    // The interval has passed: the waiting value, if any, to send now.
    std::optional<int> due(qint64 now);
    // The drag ended at `value`: it goes unless it was the last one sent.
    std::optional<int> release(int value, qint64 now);

private:
    std::optional<int> sent(int value, qint64 now);

    std::optional<int> m_lastSent;
    std::optional<qint64> m_lastSentAt;
    std::optional<int> m_waiting;
};
