/*
 * Decodes and encodes a device's platform and its API key, both required text. toString masks the
 * key, so logs show only whether it is set.
 */
#include "backend/model/device/PlatformResponseDto.h"

#include "backend/model/JsonFields.h"
#include "backend/model/JsonRecords.h"

using namespace JsonFields;
using namespace JsonRecords;

PlatformResponseDto PlatformResponseDto::fromMap(const Json& map)
{
    constexpr const char* name = "PlatformResponseDto";
    requireObject(map, name);
    PlatformResponseDto record;
    record.name = requiredText(map, name, "name");
    record.apiKey = requiredText(map, name, "apiKey");
    return record;
}

Json PlatformResponseDto::toMap() const
{
    Json map = Json::object();
    map["name"] = JsonFields::toJson(name);
    map["apiKey"] = JsonFields::toJson(apiKey);
    return map;
}

QByteArray PlatformResponseDto::toJson() const
{
    return QByteArray::fromStdString(toMap().dump());
}

QString PlatformResponseDto::toString() const
{
    return QStringLiteral("PlatformResponseDto(")
        + fieldsToString({
            { "name", name },
            { "apiKey", masked(apiKey) },
        })
        + QLatin1Char(')');
}
