#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

// The camera unit's battery.
struct BatteryData {
    int level = 0;
    QString state;

    static BatteryData fromMap(const nlohmann::ordered_json& map);
    static BatteryData fromJson(const QString& text);
    nlohmann::ordered_json toMap() const;
    // Compact JSON text, as the record rides in the envelope's "data".
    QString toJson() const;
    QString toString() const;

    // "state" as one of "unplugged", "charging", "full", "unknown": units write the name in any case,
    // and a state this station does not know reads as "unknown".
    QString normalizedState() const;

    bool operator==(const BatteryData&) const = default;
};
