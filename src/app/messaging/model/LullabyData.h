#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

// The lullaby the camera unit plays.
struct LullabyData {
    double volume = 0.0;
    std::optional<QString> lullabyUuid;
    std::optional<QString> state;

    static LullabyData fromMap(const nlohmann::ordered_json& map);
    static LullabyData fromJson(const QString& text);
    nlohmann::ordered_json toMap() const;
    // Compact JSON text, as the record rides in the envelope's "data".
    QString toJson() const;
    QString toString() const;

    bool operator==(const LullabyData&) const = default;
};
