#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

// The kind of network the camera unit uses.
struct ConnectivityData {
    QString type;

    static ConnectivityData fromMap(const nlohmann::ordered_json& map);
    static ConnectivityData fromJson(const QString& text);
    nlohmann::ordered_json toMap() const;
    // Compact JSON text, as the record rides in the envelope's "data".
    QString toJson() const;
    QString toString() const;

    // "type" as one of the network kinds "edge", "3g", "lte", "5g", "wifi", "ethernet", "vpn", "p2p",
    // "unknown" (exact match); anything else reads as "unknown".
    QString normalizedType() const;

    bool operator==(const ConnectivityData&) const = default;
};
