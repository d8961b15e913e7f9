#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

// Who speaks to the child through the camera unit.
struct SpeakData {
    bool isActive = false;
    std::optional<QString> deviceId;

    static SpeakData fromMap(const nlohmann::ordered_json& map);
    static SpeakData fromJson(const QString& text);
    nlohmann::ordered_json toMap() const;
    // Compact JSON text, as the record rides in the envelope's "data".
    QString toJson() const;
    QString toString() const;

    bool operator==(const SpeakData&) const = default;
};
