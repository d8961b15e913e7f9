#pragma once

#include "backend/http/ApiRequest.h"
#include "backend/http/HttpCall.h"
#include "backend/http/HttpClient.h"
#include "backend/http/HttpFailure.h"

#include <QCoroTask>

#include <nlohmann/json.hpp>

#include <functional>

// A call with a body may take this long to send before it fails.
inline constexpr int sendTimeoutMs = 15000;

// basePath with every "{name}" replaced by its path parameter, percent-encoded as one path
// segment; a placeholder without a parameter stays as written.
QString buildPath(const QString& basePath, const std::optional<QMap<QString, QString>>& pathParameters);

// The HTTP call for an endpoint call: path, query, method, body, options and the "basePath" extra.
HttpCall callFor(const ApiRequest& apiRequest);

// The application's exception for a failed call of `request`.
ExceptionPtr classifyHttpFailure(const HttpFailure& failure, const Request& request);

// Sends the call and answers its data (parsed JSON; null for an empty answer). A failure throws one
// of the application's exceptions (see classifyHttpFailure).
QCoro::Task<nlohmann::ordered_json> performRequest(HttpClient& client, ApiRequest apiRequest);

// The same, with the data converted by toObject (typically a record's fromMap); a conversion that
// fails throws its decoding error.
template <typename T>
QCoro::Task<T> performRequest(
    HttpClient& client, ApiRequest apiRequest, std::function<T(const nlohmann::ordered_json&)> toObject)
{
    const nlohmann::ordered_json data = co_await performRequest(client, std::move(apiRequest));
    co_return toObject(data);
}
