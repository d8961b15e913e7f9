#pragma once

#include "backend/http/ApiErrorCode.h"

#include <QString>

#include <optional>

// The JSON body the backend sends with a failed call.
struct ErrorResponse {
    int errorCode = 0;
    int status = 0;
    std::optional<QString> exception;
    std::optional<QString> message;
    std::optional<QString> path;

    ApiErrorCode apiErrorCode() const { return apiErrorCodeFromCode(errorCode); }

    // Reads a decoded JSON body; nothing when a required key is missing or has the wrong type.
    static std::optional<ErrorResponse> fromJson(const QByteArray& body);

    bool operator==(const ErrorResponse&) const = default;
};
