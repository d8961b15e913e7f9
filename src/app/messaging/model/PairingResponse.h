#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

// The answer of the device that produced the pairing code.
struct PairingResponse {
    QString deviceName;
    QString version;
    QString platform;
    bool accepted = false;

    static PairingResponse fromMap(const nlohmann::ordered_json& map);
    static PairingResponse fromJson(const QString& text);
    nlohmann::ordered_json toMap() const;
    // Compact JSON text, as the record rides in the envelope's "data".
    QString toJson() const;
    QString toString() const;

    bool operator==(const PairingResponse&) const = default;
};
