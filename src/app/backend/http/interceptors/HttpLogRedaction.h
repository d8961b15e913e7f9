#pragma once

#include "backend/http/RequestOptions.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

// What the HTTP log may show. Credentials never reach it: the values of the authentication
// headers and of credential keys in JSON bodies are masked, and the calls that carry passwords,
// tokens or API keys in their bodies or answers are logged without their details at all.
namespace HttpLogRedaction {

inline const QString mask = QStringLiteral("***");

// Whether a call (method and the endpoint's path with placeholders) may be logged with headers
// and bodies. A call without a base path did not come through performRequest and is logged in
// detail.
bool mayLogInDetail(const QString& method, const QString& basePath);

// The address for the log, with the values of credential query parameters masked ("pairingCode":
// while it lives, a code lets whoever reads it join the account).
QString uriText(const QUrl& url);

// "name value", with the value masked for "Authorization" and "X-API-Key".
QString headerLine(const QByteArray& name, const QByteArray& value);

// The JSON value with every credential key's value masked, at any depth.
nlohmann::ordered_json maskJson(const nlohmann::ordered_json& value);

// A body for the log: JSON with its credentials masked; other text as it is.
QString bodyText(const QByteArray& body);

} // namespace HttpLogRedaction
