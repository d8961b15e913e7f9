#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

// Whether the camera unit has a light.
struct TorchAvailableData {
    bool available = false;

    static TorchAvailableData fromMap(const nlohmann::ordered_json& map);
    static TorchAvailableData fromJson(const QString& text);
    nlohmann::ordered_json toMap() const;
    // Compact JSON text, as the record rides in the envelope's "data".
    QString toJson() const;
    QString toString() const;

    bool operator==(const TorchAvailableData&) const = default;
};
