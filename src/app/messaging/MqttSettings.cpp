/*
 * Decides whether one broker connection can serve two settings, and renders settings for logs.
 */
#include "messaging/MqttSettings.h"

bool MqttSettings::isSame(const MqttSettings& other) const
{
    // Equal pointers cover both null or one shared object; otherwise both must be set and equal by
    // value, so null against set never matches.
    const bool sameServer = serverSettings == other.serverSettings
        || (serverSettings && other.serverSettings && *serverSettings == *other.serverSettings);
    return sameServer && deviceId == other.deviceId && groupId == other.groupId;
}

QString MqttSettings::toString() const
{
    const QString server = serverSettings ? serverSettings->toString() : QStringLiteral("null");
    return QStringLiteral("MqttSettings[") + server + QStringLiteral(", ") + deviceId + QStringLiteral(", ") + groupId
        + QLatin1Char(']');
}
