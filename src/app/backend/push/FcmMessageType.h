#pragma once

#include <QString>

#include <optional>

// What a push message is about; it travels as its raw value in "messageType".
enum class FcmMessageType {
    broadcastGroupRegistered,
    broadcastGroupChange,
    broadcastCameraChange,
    broadcastSubjectChange,
    broadcastVideoUploaded,
    broadcastExploreApp,
    broadcastStatusMessage,
    broadcastImageUpload,
    broadcastBabyProfileChange,
    broadcastEventChange,
    broadcastReminderChange,
    broadcastReminderNotification,
    broadcastUnitChange,
    broadcastTimePlanChange,
};

// "BROADCAST_GROUP_REGISTERED" … "BROADCAST_TIME_PLAN_CHANGE".
QString fcmMessageTypeRawValue(FcmMessageType type);
// The first type whose raw value equals the text exactly; nothing for any other text.
std::optional<FcmMessageType> fcmMessageTypeFromRawValue(const QString& text);
