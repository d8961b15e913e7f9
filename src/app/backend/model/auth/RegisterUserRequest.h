#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

// The body of a registration and of upgrading an anonymous account; the station always sends
// false in the last two.
struct RegisterUserRequest {
    QString deviceUUID;
    QString username;
    QString password;
    bool isNewsletterAllowed = false;
    bool hasAppSpecificContent = false;
    bool isMocAnonymousUser = false;

    // Decodes a parsed JSON object; a missing required key or a wrong type throws a decoding error.
    static RegisterUserRequest fromMap(const nlohmann::ordered_json& map);
    // The JSON object with the keys in wire order; absent optional keys are left out.
    nlohmann::ordered_json toMap() const;
    QByteArray toJson() const;
    // A readable form for logs and test failures, credentials masked.
    QString toString() const;

    bool operator==(const RegisterUserRequest&) const = default;
};
