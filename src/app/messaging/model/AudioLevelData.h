#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

// The sound level the camera unit measures.
struct AudioLevelData {
    int audioLevel = 0;

    static AudioLevelData fromMap(const nlohmann::ordered_json& map);
    static AudioLevelData fromJson(const QString& text);
    nlohmann::ordered_json toMap() const;
    // Compact JSON text, as the record rides in the envelope's "data".
    QString toJson() const;
    QString toString() const;

    bool operator==(const AudioLevelData&) const = default;
};
