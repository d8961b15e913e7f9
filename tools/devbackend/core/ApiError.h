#pragma once

#include "core/ErrorCode.h"

#include <QString>

#include <stdexcept>

// A refused request: the HTTP status and the error code of the error body. Thrown by the resources
// and answered by the request dispatcher; the request's writes are rolled back.
class ApiError : public std::runtime_error {
public:
    ApiError(int status, ErrorCode code, const QString& detail = QString());

    int status() const { return m_status; }
    ErrorCode code() const { return m_code; }
    // The error body's "message": the code's text, followed by the detail when there is one.
    QString message() const;

    static ApiError badRequest(const QString& detail) { return ApiError(400, ErrorCode::badRequestError, detail); }

private:
    int m_status;
    ErrorCode m_code;
    QString m_detail;
};
