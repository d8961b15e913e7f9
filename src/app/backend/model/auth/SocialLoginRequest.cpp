/*
 * Decodes and encodes the body of a sign-in with a provider token. deviceUUID and token are
 * required text; toMap writes them back in that order and toJson dumps the object.
 */
#include "backend/model/auth/SocialLoginRequest.h"

#include "backend/model/JsonFields.h"
#include "backend/model/JsonRecords.h"

using namespace JsonFields;
using namespace JsonRecords;

SocialLoginRequest SocialLoginRequest::fromMap(const Json& map)
{
    constexpr const char* name = "SocialLoginRequest";
    requireObject(map, name);
    SocialLoginRequest record;
    record.deviceUUID = requiredText(map, name, "deviceUUID");
    record.token = requiredText(map, name, "token");
    return record;
}

Json SocialLoginRequest::toMap() const
{
    Json map = Json::object();
    map["deviceUUID"] = JsonFields::toJson(deviceUUID);
    map["token"] = JsonFields::toJson(token);
    return map;
}

QByteArray SocialLoginRequest::toJson() const
{
    return QByteArray::fromStdString(toMap().dump());
}

// The provider token is masked like a password, while the device id is shown.
QString SocialLoginRequest::toString() const
{
    return QStringLiteral("SocialLoginRequest(")
        + fieldsToString({
            { "deviceUUID", deviceUUID },
            { "token", masked(token) },
        })
        + QLatin1Char(')');
}
