/*
 * Wraps the list of the account's devices. fromMap reads "devices" through recordList, so a
 * missing or null list decodes as empty, while toMap always writes the key, with an empty list as
 * [].
 */
#include "backend/model/device/DevicesResponse.h"

#include "backend/model/JsonFields.h"
#include "backend/model/JsonRecords.h"

using namespace JsonFields;
using namespace JsonRecords;

DevicesResponse DevicesResponse::fromMap(const Json& map)
{
    constexpr const char* name = "DevicesResponse";
    requireObject(map, name);
    DevicesResponse record;
    record.devices = recordList<DeviceResponse>(map, name, "devices");
    return record;
}

Json DevicesResponse::toMap() const
{
    Json map = Json::object();
    map["devices"] = recordListToJson(devices);
    return map;
}

QByteArray DevicesResponse::toJson() const
{
    return QByteArray::fromStdString(toMap().dump());
}

QString DevicesResponse::toString() const
{
    return QStringLiteral("DevicesResponse(")
        + fieldsToString({
            { "devices", recordListToString(devices) },
        })
        + QLatin1Char(')');
}
