#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

// Whether the camera unit analyses the sounds it hears.
struct AudioAnalysisSettingsData {
    bool enable = false;

    static AudioAnalysisSettingsData fromMap(const nlohmann::ordered_json& map);
    static AudioAnalysisSettingsData fromJson(const QString& text);
    nlohmann::ordered_json toMap() const;
    // Compact JSON text, as the record rides in the envelope's "data".
    QString toJson() const;
    QString toString() const;

    bool operator==(const AudioAnalysisSettingsData&) const = default;
};
