/*
 * Turns an ApiRequest into an HttpCall, sends it, and turns any failure into an application
 * exception. callFor fills in the path placeholders, encodes the query, copies headers and extras
 * and serializes the body. classifyHttpFailure uses the interceptor's exception if one was set,
 * and otherwise decides from the failure kind and then the HTTP status. performRequest chains the
 * two and throws on failure, returning the answer's data on success.
 */
#include "backend/http/PerformRequest.h"

#include "backend/http/Endpoints.h"
#include "backend/http/exceptions/BadResponseException.h"
#include "backend/http/exceptions/GeneralException.h"
#include "backend/http/exceptions/NotFoundException.h"
#include "backend/http/exceptions/ServerErrorException.h"
#include "backend/http/exceptions/TooManyRequestsException.h"
#include "core/exceptions/NoInternetException.h"
#include "core/exceptions/UnauthorizedException.h"

#include <QRegularExpression>
#include <QUrl>

namespace {

QByteArray encodedQuery(const ApiRequest::QueryParameters& parameters)
{
    QByteArrayList pairs;
    // Names and values are percent-encoded separately, so reserved characters cannot break the
    // pairs. For example, q = "a b" becomes "q=a%20b". An empty map gives an empty query, and
    // urlOf then adds no "?".
    for (const auto& [name, value] : parameters)
        pairs.append(QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value));
    return pairs.join('&');
}

std::optional<ErrorResponse> errorResponseOf(const HttpFailure& failure)
{
    // Only a JSON object can be an error body; text or null data gives no ErrorResponse, and so
    // can an object that fromMap rejects.
    if (!failure.response || !failure.response->data.is_object())
        return std::nullopt;
    return ErrorResponse::fromMap(failure.response->data);
}

UnauthorizedException::FailedRequest failedRequestOf(const HttpFailure& failure, const Request& request)
{
    UnauthorizedException::FailedRequest failed;
    failed.method = requestMethodName(request.method);
    failed.basePath = request.basePath;
    // The URL is known only when an answer arrived; it is the final URL after any redirect.
    if (failure.response)
        failed.url = failure.response->url;
    return failed;
}

bool isServerError(int status)
{
    // 509 is not in the set, so it and every other status ends up as BadResponseException.
    return (status >= 500 && status <= 508) || status == 510 || status == 511;
}

} // namespace

QString buildPath(const QString& basePath, const std::optional<QMap<QString, QString>>& pathParameters)
{
    // A placeholder is a name in braces that contains no brace or slash.
    static const QRegularExpression placeholder(QStringLiteral("\\{([^{}/]+)\\}"));
    QString path;
    qsizetype copied = 0;
    auto matches = placeholder.globalMatch(basePath);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        path += basePath.mid(copied, match.capturedStart() - copied);
        const QString name = match.captured(1);
        // Values are percent-encoded, so "a/b" in "users/{id}/photos" gives "users/a%2Fb/photos".
        // A placeholder without a value stays as written, braces included.
        if (pathParameters && pathParameters->contains(name))
            path += QString::fromLatin1(QUrl::toPercentEncoding(pathParameters->value(name)));
        else
            path += match.captured(0);
        copied = match.capturedEnd();
    }
    path += basePath.mid(copied);
    return path;
}

HttpCall callFor(const ApiRequest& apiRequest)
{
    HttpCall call;
    call.path = buildPath(apiRequest.request.basePath, apiRequest.pathParameters);
    if (apiRequest.queryParameters)
        call.encodedQuery = encodedQuery(*apiRequest.queryParameters);
    // The send time-out belongs to this call only; calls without a body have none.
    if (apiRequest.hasBody())
        call.sendTimeoutMs = sendTimeoutMs;
    // Without options, the call gets no extra headers and no extras.
    const RequestOptions options = apiRequest.options.value_or(RequestOptions {});
    call.headers = options.headers;
    call.extra = options.extra;
    call.method = requestMethodName(apiRequest.request.method);
    // Written after the extras are copied, so the endpoint's own basePath overrides any "basePath"
    // the caller passed.
    call.extra.insert(QStringLiteral("basePath"), apiRequest.request.basePath);
    // Text bodies are sent as they are, JSON is dumped as compact text and a file stays a form
    // upload. With no body, the call sends none.
    if (const auto* text = std::get_if<QByteArray>(&apiRequest.body))
        call.body = *text;
    else if (const auto* map = std::get_if<nlohmann::ordered_json>(&apiRequest.body))
        call.body = QByteArray::fromStdString(map->dump());
    else if (const auto* file = std::get_if<MultipartFile>(&apiRequest.body))
        call.body = *file;
    return call;
}

ExceptionPtr classifyHttpFailure(const HttpFailure& failure, const Request& request)
{
    // An exception that an interceptor already chose wins over every rule below.
    if (failure.exception)
        return failure.exception;
    const std::optional<ErrorResponse> errorResponse = errorResponseOf(failure);
    switch (failure.kind) {
    case HttpFailureKind::connectionTimeout:
    case HttpFailureKind::sendTimeout:
    case HttpFailureKind::receiveTimeout:
    case HttpFailureKind::badCertificate:
    case HttpFailureKind::cancel:
    case HttpFailureKind::connectionError:
        // Every transport-level failure, certificate and cancel included, is shown as having no
        // internet.
        return std::make_shared<NoInternetException>(failure.toString());
    case HttpFailureKind::unknown:
        return std::make_shared<GeneralException>(errorResponse, failure.toString());
    case HttpFailureKind::badResponse:
        break;
    }
    // A badResponse without an answer cannot be judged by its status.
    if (!failure.response)
        return std::make_shared<GeneralException>(errorResponse, failure.toString());
    const int status = failure.response->status;
    // Both 401 and 403 end the session as unauthorized, with the request's method, endpoint and
    // final URL attached.
    if (status == 401 || status == 403)
        return std::make_shared<UnauthorizedException>(failure.toString(), failedRequestOf(failure, request));
    if (status == 404) {
        // The renewal call answers 404 for a session the backend no longer knows: the session is over.
        if (request == Endpoints::refreshToken)
            return std::make_shared<UnauthorizedException>(failure.toString(), failedRequestOf(failure, request));
        return std::make_shared<NotFoundException>(errorResponse, failure.toString());
    }
    // The attempt limit (pairing codes): its body carries a generic code, so the status decides.
    if (status == 429)
        return std::make_shared<TooManyRequestsException>(errorResponse, failure.toString());
    if (isServerError(status))
        return std::make_shared<ServerErrorException>(errorResponse, failure.toString());
    return std::make_shared<BadResponseException>(errorResponse, failure.toString());
}

QCoro::Task<nlohmann::ordered_json> performRequest(HttpClient& client, ApiRequest apiRequest)
{
    HttpOutcome outcome = co_await client.fetch(callFor(apiRequest));
    // raise throws the chosen exception, so the code below runs only for a success, which always
    // has a response.
    if (outcome.failure)
        classifyHttpFailure(*outcome.failure, apiRequest.request)->raise();
    co_return outcome.response->data;
}
