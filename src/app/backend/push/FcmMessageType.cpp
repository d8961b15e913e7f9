/*
 * Translates push message types to the text carried in "messageType" and back, using one table
 * indexed by the enum's value.
 */
#include "backend/push/FcmMessageType.h"

#include <array>

namespace {

// Entry i is the raw value of FcmMessageType(i), so the order must follow the enum's declaration
// order; index 3, for example, is broadcastSubjectChange.
constexpr std::array kRawValues { "BROADCAST_GROUP_REGISTERED", "BROADCAST_GROUP_CHANGE", "BROADCAST_CAMERA_CHANGE",
    "BROADCAST_SUBJECT_CHANGE", "BROADCAST_VIDEO_UPLOADED", "BROADCAST_EXPLORE_APP", "STATUS_MESSAGE",
    "EVENT_IMAGE_UPLOAD", "BABY_PROFILE_CHANGE", "EVENT_CHANGE", "REMINDER_CHANGE", "REMINDER_NOTIFICATION",
    "USER_UNIT_CHANGE", "BROADCAST_TIME_PLAN_CHANGE" };

} // namespace

QString fcmMessageTypeRawValue(FcmMessageType type)
{
    return QLatin1String(kRawValues[std::size_t(type)]);
}

std::optional<FcmMessageType> fcmMessageTypeFromRawValue(const QString& text)
{
    for (std::size_t i = 0; i < kRawValues.size(); ++i) {
        if (text == QLatin1String(kRawValues[i]))
            return FcmMessageType(i);
    }
    return std::nullopt;
}
