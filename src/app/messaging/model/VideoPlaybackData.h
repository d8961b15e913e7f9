#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

// Whether a video plays on the camera unit, and for whom.
struct VideoPlaybackData {
    bool isActive = false;
    std::optional<QString> deviceId;

    static VideoPlaybackData fromMap(const nlohmann::ordered_json& map);
    static VideoPlaybackData fromJson(const QString& text);
    nlohmann::ordered_json toMap() const;
    // Compact JSON text, as the record rides in the envelope's "data".
    QString toJson() const;
    QString toString() const;

    bool operator==(const VideoPlaybackData&) const = default;
};
