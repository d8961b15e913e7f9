#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

// Motion seen by the camera unit.
struct MotionData {
    QString state;
    std::optional<double> motionStart;

    static MotionData fromMap(const nlohmann::ordered_json& map);
    static MotionData fromJson(const QString& text);
    nlohmann::ordered_json toMap() const;
    // Compact JSON text, as the record rides in the envelope's "data".
    QString toJson() const;
    QString toString() const;

    // "state" as one of "detectionOff", "detectionOn", "inMotion" (exact match); anything else reads
    // as detection off.
    QString normalizedState() const;

    bool operator==(const MotionData&) const = default;
};
