#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

// The camera the unit films with.
struct CurrentCameraIdData {
    QString id;

    static CurrentCameraIdData fromMap(const nlohmann::ordered_json& map);
    static CurrentCameraIdData fromJson(const QString& text);
    nlohmann::ordered_json toMap() const;
    // Compact JSON text, as the record rides in the envelope's "data".
    QString toJson() const;
    QString toString() const;

    bool operator==(const CurrentCameraIdData&) const = default;
};
