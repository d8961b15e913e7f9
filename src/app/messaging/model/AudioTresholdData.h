#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

// The noise threshold of the camera unit.
struct AudioTresholdData {
    int audioThreshold = 0;

    static AudioTresholdData fromMap(const nlohmann::ordered_json& map);
    static AudioTresholdData fromJson(const QString& text);
    nlohmann::ordered_json toMap() const;
    // Compact JSON text, as the record rides in the envelope's "data".
    QString toJson() const;
    QString toString() const;

    bool operator==(const AudioTresholdData&) const = default;
};
