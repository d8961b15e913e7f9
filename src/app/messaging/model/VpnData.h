#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

// The camera unit's VPN description.
struct VpnData {
    std::optional<QString> vpn;

    static VpnData fromMap(const nlohmann::ordered_json& map);
    static VpnData fromJson(const QString& text);
    nlohmann::ordered_json toMap() const;
    // Compact JSON text, as the record rides in the envelope's "data".
    QString toJson() const;
    QString toString() const;

    bool operator==(const VpnData&) const = default;
};
