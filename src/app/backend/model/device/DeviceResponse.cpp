/*
 * Decodes and encodes one device of the account. uuid, deviceType and name are required text,
 * platformResponseDTO is an optional nested record decoded by PlatformResponseDto::fromMap, and
 * capabilities is optional JSON kept as a string. capabilitiesObject parses that string only when
 * it is called, so a malformed capabilities text does not stop the device itself from decoding.
 */
#include "backend/model/device/DeviceResponse.h"

#include "backend/model/JsonFields.h"
#include "backend/model/JsonRecords.h"

using namespace JsonFields;
using namespace JsonRecords;

DeviceResponse DeviceResponse::fromMap(const Json& map)
{
    constexpr const char* name = "DeviceResponse";
    requireObject(map, name);
    DeviceResponse record;
    record.uuid = requiredText(map, name, "uuid");
    record.deviceType = requiredText(map, name, "deviceType");
    record.name = requiredText(map, name, "name");
    // optionalRecord takes no record name, so a failure inside the nested record is reported under
    // PlatformResponseDto.
    record.platformResponseDTO = optionalRecord<PlatformResponseDto>(map, "platformResponseDTO");
    record.capabilities = optionalText(map, name, "capabilities");
    return record;
}

Json DeviceResponse::toMap() const
{
    Json map = Json::object();
    map["uuid"] = JsonFields::toJson(uuid);
    map["deviceType"] = JsonFields::toJson(deviceType);
    map["name"] = JsonFields::toJson(name);
    // Optional members are written only when they are set, so decoding the result again gives
    // nullopt rather than null or an empty value.
    if (platformResponseDTO)
        map["platformResponseDTO"] = platformResponseDTO->toMap();
    if (capabilities)
        map["capabilities"] = JsonFields::toJson(*capabilities);
    return map;
}

QByteArray DeviceResponse::toJson() const
{
    return QByteArray::fromStdString(toMap().dump());
}

Capabilities DeviceResponse::capabilitiesObject() const
{
    if (!capabilities)
        return Capabilities {};
    // The stored text is parsed as JSON on each call. Invalid JSON throws "Capabilities: not JSON:
    // ...", and valid JSON is then checked by Capabilities::fromMap.
    return Capabilities::fromMap(parse(*capabilities, "Capabilities"));
}

QString DeviceResponse::toString() const
{
    return QStringLiteral("DeviceResponse(")
        + fieldsToString({
            { "uuid", uuid },
            { "deviceType", deviceType },
            { "name", name },
            { "platformResponseDTO", optionalRecordToString(platformResponseDTO) },
            { "capabilities", optionalToString(capabilities) },
        })
        + QLatin1Char(')');
}
