#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

// The pairing request of the device that consumes a pairing code.
struct PairingRequest {
    QString deviceName;
    QString version;
    QString platform;

    static PairingRequest fromMap(const nlohmann::ordered_json& map);
    static PairingRequest fromJson(const QString& text);
    nlohmann::ordered_json toMap() const;
    // Compact JSON text, as the record rides in the envelope's "data".
    QString toJson() const;
    QString toString() const;

    bool operator==(const PairingRequest&) const = default;
};
