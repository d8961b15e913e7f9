#pragma once

#include <nlohmann/json.hpp>

#include <QString>

// The tokens of one session, as the "token" record carries them.
struct TokenPair {
    QString accessToken;
    QString refreshToken;

    nlohmann::ordered_json toJson() const
    {
        return { { "accessToken", accessToken.toStdString() }, { "refreshToken", refreshToken.toStdString() },
            { "tokenType", "Bearer" } };
    }
};
