#pragma once

#include "messaging/model/AppState.h"
#include "messaging/model/DeviceRole.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

// What a device announces about itself on the discovery topic.
struct DiscoveryDeviceData {
    QString version;
    QString platform;
    DeviceRole role = DeviceRole::undefined;
    QStringList subjectIds;
    QString deviceName;
    std::optional<AppState> appState;
    std::optional<bool> isPlaybackActive;
    std::optional<int> permissionStatus;
    std::optional<QString> coreVersion;

    static DiscoveryDeviceData fromMap(const nlohmann::ordered_json& map);
    static DiscoveryDeviceData fromJson(const QString& text);
    nlohmann::ordered_json toMap() const;
    // Compact JSON text, as the record rides in the envelope's "data".
    QString toJson() const;
    QString toString() const;

    bool operator==(const DiscoveryDeviceData&) const = default;
};
