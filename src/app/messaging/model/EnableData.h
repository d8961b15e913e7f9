#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

// A switch for one of the camera unit's media.
struct EnableData {
    bool enable = false;

    static EnableData fromMap(const nlohmann::ordered_json& map);
    static EnableData fromJson(const QString& text);
    nlohmann::ordered_json toMap() const;
    // Compact JSON text, as the record rides in the envelope's "data".
    QString toJson() const;
    QString toString() const;

    bool operator==(const EnableData&) const = default;
};
