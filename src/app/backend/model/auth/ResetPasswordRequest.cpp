/*
 * Decodes and encodes the body that asks for a password-reset mail. lang and username are both
 * required text and are written back in that order. Neither field is masked in toString, so the
 * user name appears in logs.
 */
#include "backend/model/auth/ResetPasswordRequest.h"

#include "backend/model/JsonFields.h"
#include "backend/model/JsonRecords.h"

using namespace JsonFields;
using namespace JsonRecords;

ResetPasswordRequest ResetPasswordRequest::fromMap(const Json& map)
{
    constexpr const char* name = "ResetPasswordRequest";
    requireObject(map, name);
    ResetPasswordRequest record;
    record.lang = requiredText(map, name, "lang");
    record.username = requiredText(map, name, "username");
    return record;
}

Json ResetPasswordRequest::toMap() const
{
    Json map = Json::object();
    map["lang"] = JsonFields::toJson(lang);
    map["username"] = JsonFields::toJson(username);
    return map;
}

QByteArray ResetPasswordRequest::toJson() const
{
    return QByteArray::fromStdString(toMap().dump());
}

QString ResetPasswordRequest::toString() const
{
    return QStringLiteral("ResetPasswordRequest(")
        + fieldsToString({
            { "lang", lang },
            { "username", username },
        })
        + QLatin1Char(')');
}
