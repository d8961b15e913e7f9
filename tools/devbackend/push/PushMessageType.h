#pragma once

#include <QString>

// The "messageType" values of the push messages this backend sends, as the station reads them.
namespace PushMessageType {
inline const QString groupChange = QStringLiteral("BROADCAST_GROUP_CHANGE");
inline const QString cameraChange = QStringLiteral("BROADCAST_CAMERA_CHANGE");
inline const QString subjectChange = QStringLiteral("BROADCAST_SUBJECT_CHANGE");
inline const QString videoUploaded = QStringLiteral("BROADCAST_VIDEO_UPLOADED");
inline const QString statusMessage = QStringLiteral("STATUS_MESSAGE");
} // namespace PushMessageType
