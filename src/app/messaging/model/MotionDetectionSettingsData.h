#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

// The camera unit's motion detection settings.
struct MotionDetectionSettingsData {
    bool enable = false;
    std::optional<bool> isSavingVideoEnabled;
    std::optional<bool> isMotionSirenEnabled;
    std::optional<QString> motionDetectionIntensity;

    static MotionDetectionSettingsData fromMap(const nlohmann::ordered_json& map);
    static MotionDetectionSettingsData fromJson(const QString& text);
    nlohmann::ordered_json toMap() const;
    // Compact JSON text, as the record rides in the envelope's "data".
    QString toJson() const;
    QString toString() const;

    // Units leave out what they do not support: absent switches are off, an absent intensity is
    // "medium".
    bool savingVideoEnabled() const { return isSavingVideoEnabled.value_or(false); }
    bool motionSirenEnabled() const { return isMotionSirenEnabled.value_or(false); }
    QString intensityOrDefault() const { return motionDetectionIntensity.value_or(QStringLiteral("medium")); }

    bool operator==(const MotionDetectionSettingsData&) const = default;
};
