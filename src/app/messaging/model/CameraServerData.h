#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

// The camera unit's own camera server.
struct CameraServerData {
    bool isOn = false;
    std::optional<QString> url;

    static CameraServerData fromMap(const nlohmann::ordered_json& map);
    static CameraServerData fromJson(const QString& text);
    nlohmann::ordered_json toMap() const;
    // Compact JSON text, as the record rides in the envelope's "data".
    QString toJson() const;
    QString toString() const;

    bool operator==(const CameraServerData&) const = default;
};
