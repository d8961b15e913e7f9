#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

// The body of a sign-in with a token that a sign-in provider issued.
struct SocialLoginRequest {
    QString deviceUUID;
    QString token;

    // Decodes a parsed JSON object; a missing required key or a wrong type throws a decoding error.
    static SocialLoginRequest fromMap(const nlohmann::ordered_json& map);
    // The JSON object with the keys in wire order; absent optional keys are left out.
    nlohmann::ordered_json toMap() const;
    QByteArray toJson() const;
    // A readable form for logs and test failures, credentials masked.
    QString toString() const;

    bool operator==(const SocialLoginRequest&) const = default;
};
