#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

// Enters a pairing code on the joining device.
struct ConsumePairingCodeRequest {
    QString deviceUUID;
    QString code;

    // Decodes a parsed JSON object; a missing required key or a wrong type throws a decoding error.
    static ConsumePairingCodeRequest fromMap(const nlohmann::ordered_json& map);
    // The JSON object with the keys in wire order; absent optional keys are left out.
    nlohmann::ordered_json toMap() const;
    QByteArray toJson() const;
    // A readable form for logs and test failures.
    QString toString() const;

    bool operator==(const ConsumePairingCodeRequest&) const = default;
};
