/*
 * Carries the single refresh token sent to renew a session. fromMap requires it as text, toMap and
 * toJson write it as {"refreshToken": ...}, and toString shows only *** or empty text so the token
 * itself never reaches a log.
 */
#include "backend/model/auth/RefreshTokenRequest.h"

#include "backend/model/JsonFields.h"
#include "backend/model/JsonRecords.h"

using namespace JsonFields;
using namespace JsonRecords;

RefreshTokenRequest RefreshTokenRequest::fromMap(const Json& map)
{
    constexpr const char* name = "RefreshTokenRequest";
    requireObject(map, name);
    RefreshTokenRequest record;
    record.refreshToken = requiredText(map, name, "refreshToken");
    return record;
}

Json RefreshTokenRequest::toMap() const
{
    Json map = Json::object();
    map["refreshToken"] = JsonFields::toJson(refreshToken);
    return map;
}

QByteArray RefreshTokenRequest::toJson() const
{
    return QByteArray::fromStdString(toMap().dump());
}

QString RefreshTokenRequest::toString() const
{
    return QStringLiteral("RefreshTokenRequest(")
        + fieldsToString({
            { "refreshToken", masked(refreshToken) },
        })
        + QLatin1Char(')');
}
