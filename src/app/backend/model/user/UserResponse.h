#pragma once

#include "backend/model/auth/Token.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

// The signed-in user as the backend describes it; also the record kept in the preference store.
struct UserResponse {
    QString accountState;
    std::optional<QString> signupChannel;
    QString email;
    QStringList features;
    QString groupUUID;
    Token token;
    QString appUserUUID;
    bool newsletterAllowed = false;
    bool verifiedEmail = false;

    static UserResponse fromMap(const nlohmann::ordered_json& map);
    // Decodes the JSON text of a stored record; a text that does not decode throws.
    static UserResponse fromJson(const QString& text);
    nlohmann::ordered_json toMap() const;
    QByteArray toJson() const;

    // False for the placeholder address the backend gives accounts without a real e-mail
    // (the suffixes are deployment settings of the build variant).
    bool hasEmail() const;

    // A readable form for logs and test failures, without the tokens.
    QString toString() const;

    bool operator==(const UserResponse&) const = default;
};
