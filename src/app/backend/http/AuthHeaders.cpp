/*
 * Builds RequestOptions that hold only headers: the platform API key, a bearer token read
 * asynchronously from the preference store, or a caller's map.
 */
#include "backend/http/AuthHeaders.h"

#include "backend/http/ApiKey.h"
#include "backend/storage/PreferenceKeys.h"
#include "backend/storage/PreferenceStore.h"

RequestOptions withXApiKey()
{
    RequestOptions options;
    options.setHeader("X-API-Key", platformApiKey().toUtf8());
    return options;
}

QCoro::Task<RequestOptions> withAuthorizationHeaders(PreferenceStore& store)
{
    const std::optional<QString> accessToken = co_await store.getString(PreferenceKeys::accessToken);
    RequestOptions options;
    // A missing token becomes an empty string, so the header is still sent, as "Bearer ".
    options.setHeader("Authorization", createBearerAccessToken(accessToken.value_or(QString())).toUtf8());
    co_return options;
}

QString createBearerAccessToken(const QString& token)
{
    return QStringLiteral("Bearer") + QLatin1Char(' ') + token;
}

RequestOptions withHeaders(const QMap<QString, QString>& headers)
{
    RequestOptions options;
    // Keys and values go out as UTF-8, in the map's key order.
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        options.setHeader(it.key().toUtf8(), it.value().toUtf8());
    return options;
}
