/*
 * Decodes and encodes the registration body: three required texts followed by three required
 * booleans. All of them are read through JsonFields, so a missing flag, or a flag sent as "true"
 * or 1, throws instead of defaulting to false. toMap writes the keys in the same order, which
 * ordered_json keeps, and toJson dumps that object.
 */
#include "backend/model/auth/RegisterUserRequest.h"

#include "backend/model/JsonFields.h"
#include "backend/model/JsonRecords.h"

using namespace JsonFields;
using namespace JsonRecords;

RegisterUserRequest RegisterUserRequest::fromMap(const Json& map)
{
    constexpr const char* name = "RegisterUserRequest";
    requireObject(map, name);
    RegisterUserRequest record;
    record.deviceUUID = requiredText(map, name, "deviceUUID");
    record.username = requiredText(map, name, "username");
    record.password = requiredText(map, name, "password");
    record.isNewsletterAllowed = requiredFlag(map, name, "isNewsletterAllowed");
    record.hasAppSpecificContent = requiredFlag(map, name, "hasAppSpecificContent");
    record.isMocAnonymousUser = requiredFlag(map, name, "isMocAnonymousUser");
    return record;
}

Json RegisterUserRequest::toMap() const
{
    Json map = Json::object();
    map["deviceUUID"] = JsonFields::toJson(deviceUUID);
    map["username"] = JsonFields::toJson(username);
    map["password"] = JsonFields::toJson(password);
    // The booleans go in directly as JSON true or false; unlike the QString fields, they need no
    // text conversion.
    map["isNewsletterAllowed"] = isNewsletterAllowed;
    map["hasAppSpecificContent"] = hasAppSpecificContent;
    map["isMocAnonymousUser"] = isMocAnonymousUser;
    return map;
}

QByteArray RegisterUserRequest::toJson() const
{
    return QByteArray::fromStdString(toMap().dump());
}

QString RegisterUserRequest::toString() const
{
    // The password is masked, and the three flags print as true or false.
    return QStringLiteral("RegisterUserRequest(")
        + fieldsToString({
            { "deviceUUID", deviceUUID },
            { "username", username },
            { "password", masked(password) },
            { "isNewsletterAllowed", boolToString(isNewsletterAllowed) },
            { "hasAppSpecificContent", boolToString(hasAppSpecificContent) },
            { "isMocAnonymousUser", boolToString(isMocAnonymousUser) },
        })
        + QLatin1Char(')');
}
