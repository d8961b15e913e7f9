#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

// The camera orientation a camera switch goes to.
struct SwapCameraControlData {
    QString deviceCameraOrientation;

    static SwapCameraControlData fromMap(const nlohmann::ordered_json& map);
    static SwapCameraControlData fromJson(const QString& text);
    nlohmann::ordered_json toMap() const;
    // Compact JSON text, as the record rides in the envelope's "data".
    QString toJson() const;
    QString toString() const;

    bool operator==(const SwapCameraControlData&) const = default;
};
