/*
 * Decodes and encodes the body of a password sign-in. deviceUUID, username and password are all
 * required text. toMap writes them back in that order, and toJson serialises them as one compact
 * JSON object.
 */
#include "backend/model/auth/LoginRequest.h"

#include "backend/model/JsonFields.h"
#include "backend/model/JsonRecords.h"

using namespace JsonFields;
using namespace JsonRecords;

LoginRequest LoginRequest::fromMap(const Json& map)
{
    constexpr const char* name = "LoginRequest";
    requireObject(map, name);
    LoginRequest record;
    record.deviceUUID = requiredText(map, name, "deviceUUID");
    record.username = requiredText(map, name, "username");
    record.password = requiredText(map, name, "password");
    return record;
}

Json LoginRequest::toMap() const
{
    Json map = Json::object();
    map["deviceUUID"] = JsonFields::toJson(deviceUUID);
    map["username"] = JsonFields::toJson(username);
    map["password"] = JsonFields::toJson(password);
    return map;
}

QByteArray LoginRequest::toJson() const
{
    return QByteArray::fromStdString(toMap().dump());
}

// Only the password is masked; the device id and the user name appear as they are.
QString LoginRequest::toString() const
{
    return QStringLiteral("LoginRequest(")
        + fieldsToString({
            { "deviceUUID", deviceUUID },
            { "username", username },
            { "password", masked(password) },
        })
        + QLatin1Char(')');
}
