#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

// Asks the backend to mail a password reset; "lang" is the two-letter language code.
struct ResetPasswordRequest {
    QString lang;
    QString username;

    // Decodes a parsed JSON object; a missing required key or a wrong type throws a decoding error.
    static ResetPasswordRequest fromMap(const nlohmann::ordered_json& map);
    // The JSON object with the keys in wire order; absent optional keys are left out.
    nlohmann::ordered_json toMap() const;
    QByteArray toJson() const;
    // A readable form for logs and test failures.
    QString toString() const;

    bool operator==(const ResetPasswordRequest&) const = default;
};
