/*
 * Converts MotionState to and from its wire string by table position, so the table order must
 * follow off, on, motion.
 */
#include "backend/model/monitoring/MotionState.h"

#include <array>

namespace {

constexpr std::array kMotionValues { "detectionOff", "detectionOn", "inMotion" };

} // namespace

QString motionStateValue(MotionState state)
{
    return QLatin1String(kMotionValues[std::size_t(state)]);
}

MotionState motionStateFromValue(const QString& value)
{
    for (std::size_t i = 0; i < kMotionValues.size(); ++i) {
        if (value == QLatin1String(kMotionValues[i]))
            return MotionState(i);
    }
    // Unmatched text, including the right word in a different case, falls back to off instead of
    // raising an error.
    return MotionState::off;
}
