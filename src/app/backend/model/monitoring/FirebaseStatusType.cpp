/*
 * Converts FirebaseStatusType to and from its upper-case wire string by position in one table.
 */
#include "backend/model/monitoring/FirebaseStatusType.h"

#include <array>

namespace {

// The order must match the enumerators, since the enum value indexes the table. For example,
// motionDetected (2) gives "MOTION_DETECTED".
constexpr std::array kFirebaseStatusValues { "NOISE_LEVEL_EXCEEDED", "NOISE_LEVEL_DECREASED", "MOTION_DETECTED",
    "LOW_BATTERY_LEVEL", "CHARGER_REQUIRED", "DEVICE_SOUNDS_ENABLED", "MONITORING_STARTED",
    "MONITORING_ENDED_BY_CHILD_DEVICE", "BROADCAST_VIDEO_UPLOADED", "BABY_CRY_DETECTED", "SPEECH_DETECTED" };

} // namespace

QString firebaseStatusTypeValue(FirebaseStatusType type)
{
    return QLatin1String(kFirebaseStatusValues[std::size_t(type)]);
}

std::optional<FirebaseStatusType> firebaseStatusTypeFromValue(const QString& value)
{
    for (std::size_t i = 0; i < kFirebaseStatusValues.size(); ++i) {
        if (value == QLatin1String(kFirebaseStatusValues[i]))
            return FirebaseStatusType(i);
    }
    // The enum has no unknown member, so text with no exact, case-sensitive match gives nullopt.
    return std::nullopt;
}
