#pragma once

#include <QString>
#include <QStringList>

// Every key the application keeps in the preference store.
namespace PreferenceKeys {

inline const QString accessToken = QStringLiteral("accessToken");
inline const QString refreshToken = QStringLiteral("refreshToken");
// The signed-in user's record; it carries both tokens.
inline const QString user = QStringLiteral("user");
inline const QString deviceId = QStringLiteral("deviceId");
inline const QString fcmToken = QStringLiteral("fcmToken");
inline const QString hasFinishedOnboarding = QStringLiteral("hasFinishedOnboarding");
// The server settings record; it carries the broker's and the TURN servers' passwords.
inline const QString serverSettings = QStringLiteral("serverSettings");

// The user's switch for notifications about clips recorded by one subject's camera.
inline QString notificationVideoRecorded(const QString& subjectId)
{
    return QStringLiteral("notificationVideoRecorded-") + subjectId;
}

// The keys whose values are credentials. They live in the secret store, never in the plain
// preference file, and their values stay out of every log.
inline const QStringList secrets { accessToken, refreshToken, user, serverSettings, fcmToken };

inline bool isSecret(const QString& key)
{
    return secrets.contains(key);
}

} // namespace PreferenceKeys
