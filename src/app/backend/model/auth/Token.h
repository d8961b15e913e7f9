#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// The session tokens the backend hands out at sign-in and renewal.
struct Token {
    QString accessToken;
    QString refreshToken;
    QString tokenType;
    std::optional<QString> scope;

    static Token fromMap(const nlohmann::ordered_json& map);
    nlohmann::ordered_json toMap() const;
    QByteArray toJson() const;

    // A readable form for logs and test failures: the token values themselves are left out.
    QString toString() const;

    bool operator==(const Token&) const = default;
};
