#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

// Which events of the subject raise notifications.
struct NotificationsSettingsData {
    bool batteryCharging = false;
    bool batteryLowLevel = false;
    bool childDisconnect = false;
    bool childAwake = false;

    static NotificationsSettingsData fromMap(const nlohmann::ordered_json& map);
    static NotificationsSettingsData fromJson(const QString& text);
    nlohmann::ordered_json toMap() const;
    // Compact JSON text, as the record rides in the envelope's "data".
    QString toJson() const;
    QString toString() const;

    bool operator==(const NotificationsSettingsData&) const = default;
};
