/*
 * Converts an UpdateDeviceRequest, which holds only a device name, between a parsed JSON object,
 * compact JSON bytes and a readable string. toJson builds on toMap, so both produce the single
 * "name" key.
 */
#include "backend/model/device/UpdateDeviceRequest.h"

#include "backend/model/JsonFields.h"
#include "backend/model/JsonRecords.h"

using namespace JsonFields;
using namespace JsonRecords;

UpdateDeviceRequest UpdateDeviceRequest::fromMap(const Json& map)
{
    constexpr const char* name = "UpdateDeviceRequest";
    requireObject(map, name);
    UpdateDeviceRequest record;
    record.name = requiredText(map, name, "name");
    return record;
}

Json UpdateDeviceRequest::toMap() const
{
    Json map = Json::object();
    map["name"] = JsonFields::toJson(name);
    return map;
}

QByteArray UpdateDeviceRequest::toJson() const
{
    // dump() with no indent argument gives compact single-line JSON.
    return QByteArray::fromStdString(toMap().dump());
}

QString UpdateDeviceRequest::toString() const
{
    return QStringLiteral("UpdateDeviceRequest(")
        + fieldsToString({
            { "name", name },
        })
        + QLatin1Char(')');
}
