/*
 * Converts a pairing-code reply between parsed JSON, JSON text and a log string. The nested
 * account is handed to UserResponse for decoding, encoding and printing.
 */
#include "backend/model/pairing/PairingCodeResponse.h"

#include "backend/model/JsonFields.h"
#include "backend/model/JsonRecords.h"

using namespace JsonFields;
using namespace JsonRecords;

PairingCodeResponse PairingCodeResponse::fromMap(const Json& map)
{
    constexpr const char* name = "PairingCodeResponse";
    requireObject(map, name);
    PairingCodeResponse record;
    record.code = requiredText(map, name, "code");
    // The user key must be present; its object is decoded by UserResponse, whose own key rules
    // then apply.
    record.user = UserResponse::fromMap(required(map, name, "user"));
    return record;
}

Json PairingCodeResponse::toMap() const
{
    Json map = Json::object();
    map["code"] = JsonFields::toJson(code);
    map["user"] = user.toMap();
    return map;
}

QByteArray PairingCodeResponse::toJson() const
{
    return QByteArray::fromStdString(toMap().dump());
}

QString PairingCodeResponse::toString() const
{
    return QStringLiteral("PairingCodeResponse(")
        + fieldsToString({
            { "code", code },
            { "user", user.toString() },
        })
        + QLatin1Char(')');
}
