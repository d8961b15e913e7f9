#pragma once

#include "backend/model/device/DeviceInfo.h"
#include "backend/model/server/ServerSettingsResponse.h"
#include "messaging/model/DeviceRole.h"

#include <QString>

#include <memory>
#include <optional>

// What the broker connection is made from: the account's server settings, this installation's
// device id and the account's group. Sessions of one watched subject also carry the subject and the
// role "master".
struct MqttSettings {
    std::shared_ptr<const ServerSettingsResponse> serverSettings;
    QString deviceId;
    QString groupId;
    QString appName = QStringLiteral("wimsy3");
    std::optional<DeviceRole> role;
    std::optional<QString> subjectId;
    DeviceInfo deviceInfo;
    QString appVersion;
    QString platform;

    // The same connection serves both settings: equal server settings (by value, so a reloaded copy
    // of the same settings keeps the connection), device id and group id. Role and subject do not
    // count, because all sessions of one account share the connection.
    bool isSame(const MqttSettings& other) const;

    // For logs: "MqttSettings[" server settings ", " device id ", " group id "]", passwords masked.
    QString toString() const;
};
