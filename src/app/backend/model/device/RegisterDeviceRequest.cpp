/*
 * Decodes and encodes the body that registers this computer as a device. deviceType and name are
 * required text and capabilities is optional text. toMap omits capabilities when it is absent, so
 * the encoded body carries only the keys that are set.
 */
#include "backend/model/device/RegisterDeviceRequest.h"

#include "backend/model/JsonFields.h"
#include "backend/model/JsonRecords.h"

using namespace JsonFields;
using namespace JsonRecords;

RegisterDeviceRequest RegisterDeviceRequest::fromMap(const Json& map)
{
    constexpr const char* name = "RegisterDeviceRequest";
    requireObject(map, name);
    RegisterDeviceRequest record;
    record.deviceType = requiredText(map, name, "deviceType");
    record.name = requiredText(map, name, "name");
    // The capabilities travel as JSON text, not as a nested object. A JSON object in this key
    // therefore fails as "not a text", while a missing or null key gives nullopt.
    record.capabilities = optionalText(map, name, "capabilities");
    return record;
}

Json RegisterDeviceRequest::toMap() const
{
    Json map = Json::object();
    map["deviceType"] = JsonFields::toJson(deviceType);
    map["name"] = JsonFields::toJson(name);
    if (capabilities)
        map["capabilities"] = JsonFields::toJson(*capabilities);
    return map;
}

QByteArray RegisterDeviceRequest::toJson() const
{
    return QByteArray::fromStdString(toMap().dump());
}

QString RegisterDeviceRequest::toString() const
{
    return QStringLiteral("RegisterDeviceRequest(")
        + fieldsToString({
            { "deviceType", deviceType },
            { "name", name },
            { "capabilities", optionalToString(capabilities) },
        })
        + QLatin1Char(')');
}
