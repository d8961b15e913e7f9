#pragma once

#include "backend/model/user/UserResponse.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

// A pairing code and the account it belongs to.
struct PairingCodeResponse {
    QString code;
    UserResponse user;

    // Decodes a parsed JSON object; a missing required key or a wrong type throws a decoding error.
    static PairingCodeResponse fromMap(const nlohmann::ordered_json& map);
    // The JSON object with the keys in wire order; absent optional keys are left out.
    nlohmann::ordered_json toMap() const;
    QByteArray toJson() const;
    // A readable form for logs and test failures.
    QString toString() const;

    bool operator==(const PairingCodeResponse&) const = default;
};
