/*
 * Converts a pairing-code request between JSON and text. The device UUID is required and the group
 * UUID is optional.
 */
#include "backend/model/pairing/GeneratePairingCodeRequest.h"

#include "backend/model/JsonFields.h"
#include "backend/model/JsonRecords.h"

using namespace JsonFields;
using namespace JsonRecords;

GeneratePairingCodeRequest GeneratePairingCodeRequest::fromMap(const Json& map)
{
    constexpr const char* name = "GeneratePairingCodeRequest";
    requireObject(map, name);
    GeneratePairingCodeRequest record;
    record.deviceUUID = requiredText(map, name, "deviceUUID");
    record.groupUUID = optionalText(map, name, "groupUUID");
    return record;
}

Json GeneratePairingCodeRequest::toMap() const
{
    Json map = Json::object();
    map["deviceUUID"] = JsonFields::toJson(deviceUUID);
    // Without a group the object holds only deviceUUID, e.g. {"deviceUUID":"d1"}; with one,
    // groupUUID follows it.
    if (groupUUID)
        map["groupUUID"] = JsonFields::toJson(*groupUUID);
    return map;
}

QByteArray GeneratePairingCodeRequest::toJson() const
{
    return QByteArray::fromStdString(toMap().dump());
}

QString GeneratePairingCodeRequest::toString() const
{
    // groupUUID is listed even when absent, through optionalToString.
    return QStringLiteral("GeneratePairingCodeRequest(")
        + fieldsToString({
            { "deviceUUID", deviceUUID },
            { "groupUUID", optionalToString(groupUUID) },
        })
        + QLatin1Char(')');
}
