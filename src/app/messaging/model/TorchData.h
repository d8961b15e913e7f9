#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

// The camera unit's light.
struct TorchData {
    int value = 0;

    static TorchData fromMap(const nlohmann::ordered_json& map);
    static TorchData fromJson(const QString& text);
    nlohmann::ordered_json toMap() const;
    // Compact JSON text, as the record rides in the envelope's "data".
    QString toJson() const;
    QString toString() const;

    bool operator==(const TorchData&) const = default;
};
