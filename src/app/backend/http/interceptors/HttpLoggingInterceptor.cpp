/*
 * Writes request, response and failure traces to the http log at each interceptor stage. Every
 * stage logs the masked address. Headers and bodies follow only when HttpLogRedaction allows the
 * call's method and base path. Failure bodies also appear when they parse as JSON, so that their
 * credentials can be masked. Nothing in the call or the outcome is changed.
 */
#include "backend/http/interceptors/HttpLoggingInterceptor.h"

#include "backend/http/interceptors/HttpLogRedaction.h"
#include "logging/Logger.h"

namespace {

void debug(const QString& line)
{
    Logger::debug(LogType::http, line);
}

bool inDetail(const HttpCall& call)
{
    return HttpLogRedaction::mayLogInDetail(call.method, call.basePath());
}

QString bodyOf(const HttpCall& call)
{
    // A multipart upload is described by field, file name, type and size instead of its bytes.
    if (const auto* file = std::get_if<MultipartFile>(&call.body)) {
        return QStringLiteral("form field \"%1\": %2 (%3, %4 bytes)")
            .arg(file->field, file->fileName, QString::fromLatin1(file->contentType))
            .arg(file->data.size());
    }
    // Otherwise the body variant holds raw bytes; JSON is masked and any other text is logged as
    // it is.
    return HttpLogRedaction::bodyText(std::get<QByteArray>(call.body));
}

void logResponse(const HttpCall& call, const HttpResponse& response)
{
    debug(QStringLiteral("*** Response ***"));
    debug(QStringLiteral("uri: ") + HttpLogRedaction::uriText(response.url));
    debug(QStringLiteral("statusCode: ") + QString::number(response.status));
    if (response.redirected)
        debug(QStringLiteral("redirect: ") + HttpLogRedaction::uriText(response.url));
    // The request id is read from the call's headers, not the response's, so it appears only when
    // the call carried one.
    if (const auto requestId = call.header("x-request-id"))
        debug(QStringLiteral("Response request-id: ") + QString::fromUtf8(*requestId));
    // Status and request id are logged for every call; headers and body are skipped for endpoints
    // that carry credentials.
    if (!inDetail(call))
        return;
    debug(QStringLiteral("headers:"));
    for (const auto& [name, value] : response.headers)
        debug(HttpLogRedaction::headerLine(name, value));
    // A picture is not text: only its size goes to the log.
    if (!response.body.isEmpty() && call.responseType == QStringLiteral("bytes"))
        debug(QStringLiteral("response body: (%1 bytes)").arg(response.body.size()));
    else if (!response.body.isEmpty())
        debug(QStringLiteral("response body: ") + HttpLogRedaction::bodyText(response.body));
}

} // namespace

void HttpLoggingInterceptor::onRequest(HttpCall& call)
{
    debug(QStringLiteral("*** Request ***"));
    debug(QStringLiteral("uri: ") + HttpLogRedaction::uriText(call.url));
    debug(QStringLiteral("method: ") + call.method);
    // Method and address are always logged; responseType, headers and body only for calls allowed
    // in detail.
    if (!inDetail(call))
        return;
    debug(QStringLiteral("responseType: ") + call.responseType);
    debug(QStringLiteral("headers:"));
    for (const auto& [name, value] : call.headers)
        debug(HttpLogRedaction::headerLine(name, value));
    if (call.hasBody())
        debug(QStringLiteral("data: ") + bodyOf(call));
}

void HttpLoggingInterceptor::onResponse(const HttpCall& call, const HttpResponse& response)
{
    logResponse(call, response);
}

QCoro::Task<HttpOutcome> HttpLoggingInterceptor::onError(const HttpCall& call, HttpOutcome outcome)
{
    const HttpFailure& failure = *outcome.failure;
    Logger::error(LogType::http, QStringLiteral("*** HttpFailure ***"));
    Logger::error(LogType::http, QStringLiteral("uri: ") + HttpLogRedaction::uriText(call.url));
    Logger::error(LogType::http, failure.toString());
    if (failure.response && !failure.response->body.isEmpty()) {
        // The backend's error body tells us what went wrong, so it is logged even for calls without
        // details, with credential keys masked. A body that is not JSON cannot be masked: for those
        // calls only its size is logged.
        const bool json = failure.response->data.is_object() || failure.response->data.is_array();
        if (inDetail(call) || json)
            Logger::error(LogType::http, HttpLogRedaction::bodyText(failure.response->body));
        else
            Logger::error(LogType::http, QStringLiteral("(%1 bytes)").arg(failure.response->body.size()));
    }
    // The outcome is handed back unchanged, so later stages see the same failure.
    co_return outcome;
}
