#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

// The camera unit's power save, low data and low resolution modes.
struct SaveModeData {
    bool isPowerSaveModeEnabled = false;
    bool isLowDataModeEnabled = false;
    std::optional<bool> isLowResolutionEnabled;

    static SaveModeData fromMap(const nlohmann::ordered_json& map);
    static SaveModeData fromJson(const QString& text);
    nlohmann::ordered_json toMap() const;
    // Compact JSON text, as the record rides in the envelope's "data".
    QString toJson() const;
    QString toString() const;

    bool operator==(const SaveModeData&) const = default;
};
