#pragma once

#include "backend/http/ApiErrorCode.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// The JSON body the backend sends with a failed call.
struct ErrorResponse {
    int errorCode = 0;
    int status = 0;
    std::optional<QString> exception;
    std::optional<QString> message;
    std::optional<QString> path;

    ApiErrorCode apiErrorCode() const { return apiErrorCodeFromCode(errorCode); }

    // Reads a parsed JSON body; nothing when a required key is missing or a key has the wrong type.
    static std::optional<ErrorResponse> fromMap(const nlohmann::ordered_json& map);
    // The same for the body's text; nothing for a text that is not JSON.
    static std::optional<ErrorResponse> fromJson(const QByteArray& body);
    nlohmann::ordered_json toMap() const;
    QByteArray toJson() const;
    QString toString() const;

    bool operator==(const ErrorResponse&) const = default;
};
