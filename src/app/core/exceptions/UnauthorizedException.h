#pragma once

#include "core/exceptions/AppException.h"

#include <QString>
#include <QUrl>

#include <optional>

// The session is over: the backend refused the call (401, 403) or renewing the session failed. It
// carries the request that was refused; its headers stay out, because they hold the bearer token.
class UnauthorizedException : public AppExceptionOf<UnauthorizedException, AppException> {
public:
    struct FailedRequest {
        QString method;
        QUrl url;
        // The endpoint's path with its placeholders, as the catalogue names it.
        QString basePath;

        bool operator==(const FailedRequest&) const = default;
    };

    explicit UnauthorizedException(QString detail = {}, std::optional<FailedRequest> request = std::nullopt)
        : AppExceptionOf(std::move(detail))
        , m_request(std::move(request))
    { }

    const std::optional<FailedRequest>& failedRequest() const { return m_request; }
    const char* className() const override { return "UnauthorizedException"; }
    QString text() const override
    {
        QString result = QStringLiteral("UnauthorizedException");
        if (m_request)
            result += QLatin1Char(' ') + m_request->method + QLatin1Char(' ')
                + m_request->url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
        if (!detail().isEmpty())
            result += QStringLiteral(": ") + detail();
        return result;
    }

private:
    std::optional<FailedRequest> m_request;
};
