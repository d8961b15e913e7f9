#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// Asks for a pairing code; without a group the code starts a new account's group.
struct GeneratePairingCodeRequest {
    QString deviceUUID;
    std::optional<QString> groupUUID;

    // Decodes a parsed JSON object; a missing required key or a wrong type throws a decoding error.
    static GeneratePairingCodeRequest fromMap(const nlohmann::ordered_json& map);
    // The JSON object with the keys in wire order; absent optional keys are left out.
    nlohmann::ordered_json toMap() const;
    QByteArray toJson() const;
    // A readable form for logs and test failures.
    QString toString() const;

    bool operator==(const GeneratePairingCodeRequest&) const = default;
};
