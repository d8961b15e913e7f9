#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

// The latest result of the camera unit's sound analysis.
struct AudioAnalysisData {
    QString sound;
    std::optional<double> timestamp;
    std::optional<double> confidence;

    static AudioAnalysisData fromMap(const nlohmann::ordered_json& map);
    static AudioAnalysisData fromJson(const QString& text);
    nlohmann::ordered_json toMap() const;
    // Compact JSON text, as the record rides in the envelope's "data".
    QString toJson() const;
    QString toString() const;

    bool operator==(const AudioAnalysisData&) const = default;
};
