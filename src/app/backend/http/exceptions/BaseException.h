/*
 * Defines the root exception for failed backend calls and a macro for its named subclasses. The
 * root keeps the backend's optional error body beside the detail text. Each subclass inherits the
 * constructors and reports its own class name.
 */
#pragma once

#include "backend/http/ErrorResponse.h"
#include "core/exceptions/AppException.h"

#include <optional>

// Base of the failures of backend calls; carries the backend's error body when it sent one.
class BaseException : public AppExceptionOf<BaseException, AppException> {
public:
    explicit BaseException(std::optional<ErrorResponse> response = std::nullopt, QString detail = {})
        : AppExceptionOf(std::move(detail)), m_response(std::move(response))
    {
    }

    const std::optional<ErrorResponse>& errorResponse() const { return m_response; }
    const char* className() const override { return "BaseException"; }
    QString text() const override
    {
        QString result = QString::fromLatin1(className());
        // Example: errorCode 12, status 400 and detail "bad" give "BaseException errorCode=12
        // status=400: bad"; with neither body nor detail the text is just the class name.
        if (m_response)
            result += QStringLiteral(" errorCode=%1 status=%2").arg(m_response->errorCode).arg(m_response->status);
        if (!detail().isEmpty())
            result += QStringLiteral(": ") + detail();
        return result;
    }

private:
    std::optional<ErrorResponse> m_response;
};

// Each use stringizes Name into className(), so text() on a subclass starts with that subclass's
// name.
#define WIMSY_BACKEND_EXCEPTION(Name)                                                              \
    class Name : public AppExceptionOf<Name, BaseException> {                                      \
    public:                                                                                        \
        using AppExceptionOf<Name, BaseException>::AppExceptionOf;                                 \
        const char* className() const override { return #Name; }                                   \
    }
