/*
 * Builds each endpoint once as a Request that pairs a method with a path under the versioned
 * prefix. The paths are relative and keep brace-marked names such as {subjectId} verbatim, since
 * endpoint only joins strings.
 */
#pragma once

#include "backend/http/Request.h"

// Every endpoint the station calls, each used by one repository operation.
namespace Endpoints {

// Defined before every request in this header, so as an inline variable it is initialized before
// endpoint reads it while they are initialized.
inline const QString prefix = QStringLiteral("wimsy2-controller/v1/");

// Concatenation only: a leading slash in path would give a double slash after the prefix.
inline Request endpoint(RequestMethod method, const char* path)
{
    return Request { method, prefix + QString::fromLatin1(path) };
}

inline const Request login = endpoint(RequestMethod::post, "users/login");
inline const Request registerFree = endpoint(RequestMethod::post, "users/register/free");
inline const Request upgradeAnonymous = endpoint(RequestMethod::post, "users/upgrade_anonymous");
inline const Request loginGoogle = endpoint(RequestMethod::post, "users/login/google");
inline const Request loginApple = endpoint(RequestMethod::post, "users/login/apple");
inline const Request resetPassword = endpoint(RequestMethod::post, "users/reset_password");
// getUser and deleteUser share a path and differ only in method, as do getSubjects and
// createSubject, and uploadImage and downloadImage.
inline const Request getUser = endpoint(RequestMethod::get, "users/user");
inline const Request deleteUser = endpoint(RequestMethod::delete_, "users/user");
inline const Request changePassword = endpoint(RequestMethod::put, "users/change_password");
inline const Request updateNewsletter = endpoint(RequestMethod::put, "users/newsletter");
inline const Request sendVerification = endpoint(RequestMethod::put, "users/email/send_verification");
// refresh_token sits outside the users/ group but still under the prefix.
inline const Request refreshToken = endpoint(RequestMethod::post, "refresh_token");
inline const Request registerDevice = endpoint(RequestMethod::post, "devices");
inline const Request renameDevice = endpoint(RequestMethod::put, "devices/{deviceId}");
// The path names two parameters, {deviceId} and {groupId}.
inline const Request deleteDevice = endpoint(RequestMethod::delete_, "devices/{deviceId}/{groupId}");
inline const Request getDevices = endpoint(RequestMethod::get, "groups/{groupId}/devices");
inline const Request getSettings = endpoint(RequestMethod::get, "settings");
inline const Request updateFcmToken = endpoint(RequestMethod::put, "notifications/update");
inline const Request subjectSubscribe = endpoint(RequestMethod::post, "notifications/subject_subscribe");
inline const Request subjectUnsubscribe
    = endpoint(RequestMethod::post, "notifications/subject_unsubscribe/{subjectId}");
inline const Request subscribeGroupBroadcast = endpoint(RequestMethod::post, "notifications/subscribe_group_broadcast");
inline const Request unsubscribeGroupBroadcast
    = endpoint(RequestMethod::post, "notifications/unsubscribe_group_broadcast");
inline const Request sendFeedback = endpoint(RequestMethod::post, "feedback");
inline const Request getSubjects = endpoint(RequestMethod::get, "groups/{groupId}/subjects");
inline const Request createSubject = endpoint(RequestMethod::post, "groups/{groupId}/subjects");
inline const Request updateSubject = endpoint(RequestMethod::put, "subjects/{subjectId}");
inline const Request deleteSubject = endpoint(RequestMethod::delete_, "subjects/{subjectId}");
inline const Request uploadImage = endpoint(RequestMethod::post, "images/{subjectId}");
inline const Request downloadImage = endpoint(RequestMethod::get, "images/{subjectId}");
// Listing and counting videos use the singular "subject" segment with no id in the path, unlike
// getVideo.
inline const Request getSubjectVideos = endpoint(RequestMethod::get, "subject/video/all");
inline const Request getVideoCounts = endpoint(RequestMethod::get, "subject/video/count");
inline const Request getVideo = endpoint(RequestMethod::get, "subject/{subjectId}/video/{videoId}");
// deleteVideos and deletePairingCode name no id in the path.
inline const Request deleteVideos = endpoint(RequestMethod::delete_, "subject/video");
inline const Request generatePairingCode = endpoint(RequestMethod::post, "pairing_codes/generate");
inline const Request consumePairingCode = endpoint(RequestMethod::post, "pairing_codes/consume");
inline const Request deletePairingCode = endpoint(RequestMethod::delete_, "pairing_codes");

} // namespace Endpoints
