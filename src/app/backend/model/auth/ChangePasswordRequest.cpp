/*
 * Decodes and encodes the body of a password change. fromMap checks for an object and then
 * requires both passwords as text, and toMap writes them back in the same order. toJson dumps that
 * object as compact JSON, and toString masks both values so neither password reaches a log.
 */
#include "backend/model/auth/ChangePasswordRequest.h"

#include "backend/model/JsonFields.h"
#include "backend/model/JsonRecords.h"

using namespace JsonFields;
using namespace JsonRecords;

ChangePasswordRequest ChangePasswordRequest::fromMap(const Json& map)
{
    constexpr const char* name = "ChangePasswordRequest";
    requireObject(map, name);
    ChangePasswordRequest record;
    record.oldPassword = requiredText(map, name, "oldPassword");
    record.newPassword = requiredText(map, name, "newPassword");
    return record;
}

Json ChangePasswordRequest::toMap() const
{
    Json map = Json::object();
    map["oldPassword"] = JsonFields::toJson(oldPassword);
    map["newPassword"] = JsonFields::toJson(newPassword);
    return map;
}

QByteArray ChangePasswordRequest::toJson() const
{
    return QByteArray::fromStdString(toMap().dump());
}

QString ChangePasswordRequest::toString() const
{
    return QStringLiteral("ChangePasswordRequest(")
        + fieldsToString({
            { "oldPassword", masked(oldPassword) },
            { "newPassword", masked(newPassword) },
        })
        + QLatin1Char(')');
}
