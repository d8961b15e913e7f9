#pragma once

#include "backend/http/HttpFailureKind.h"
#include "backend/http/HttpResponse.h"
#include "core/exceptions/AppException.h"

#include <QString>

#include <optional>

// A failed call of the HTTP client: its kind, a text for the log, the answer when there was one,
// and, when an interceptor has already decided how the call ends, that exception.
struct HttpFailure {
    HttpFailureKind kind = HttpFailureKind::unknown;
    QString message;
    std::optional<HttpResponse> response;
    ExceptionPtr exception;

    QString toString() const { return QStringLiteral("HttpFailure [%1]: %2").arg(httpFailureKindName(kind), message); }
};
