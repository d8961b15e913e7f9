/*
 * Converts a subject record between parsed JSON, JSON text and a log string, keeping avatarType as
 * raw text. avatar() turns that text into an AvatarType only when asked.
 */
#include "backend/model/subject/ApiSubject.h"

#include "backend/model/JsonFields.h"
#include "backend/model/JsonRecords.h"

using namespace JsonFields;
using namespace JsonRecords;

ApiSubject ApiSubject::fromMap(const Json& map)
{
    constexpr const char* name = "ApiSubject";
    requireObject(map, name);
    ApiSubject record;
    record.uuid = requiredText(map, name, "uuid");
    record.name = requiredText(map, name, "name");
    // The text is stored as given, without checking it against the known raw values, so an unknown
    // value survives a decode and an encode unchanged.
    record.avatarType = requiredText(map, name, "avatarType");
    return record;
}

Json ApiSubject::toMap() const
{
    Json map = Json::object();
    map["uuid"] = JsonFields::toJson(uuid);
    map["name"] = JsonFields::toJson(name);
    map["avatarType"] = JsonFields::toJson(avatarType);
    return map;
}

QByteArray ApiSubject::toJson() const
{
    return QByteArray::fromStdString(toMap().dump());
}

AvatarType ApiSubject::avatar() const
{
    // For example, "DEFAULT_3" gives default3, while "default_3" matches nothing and gives
    // default1.
    return avatarTypeFromRaw(avatarType);
}

QString ApiSubject::toString() const
{
    return QStringLiteral("ApiSubject(")
        + fieldsToString({
            { "uuid", uuid },
            { "name", name },
            { "avatarType", avatarType },
        })
        + QLatin1Char(')');
}
