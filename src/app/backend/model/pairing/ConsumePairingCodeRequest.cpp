/*
 * Converts a pairing-code entry between JSON and text: the joining device's UUID and the code,
 * both required.
 */
#include "backend/model/pairing/ConsumePairingCodeRequest.h"

#include "backend/model/JsonFields.h"
#include "backend/model/JsonRecords.h"

using namespace JsonFields;
using namespace JsonRecords;

ConsumePairingCodeRequest ConsumePairingCodeRequest::fromMap(const Json& map)
{
    constexpr const char* name = "ConsumePairingCodeRequest";
    requireObject(map, name);
    ConsumePairingCodeRequest record;
    record.deviceUUID = requiredText(map, name, "deviceUUID");
    record.code = requiredText(map, name, "code");
    return record;
}

Json ConsumePairingCodeRequest::toMap() const
{
    Json map = Json::object();
    map["deviceUUID"] = JsonFields::toJson(deviceUUID);
    // The object keeps insertion order, so the output always lists deviceUUID before code.
    map["code"] = JsonFields::toJson(code);
    return map;
}

QByteArray ConsumePairingCodeRequest::toJson() const
{
    return QByteArray::fromStdString(toMap().dump());
}

QString ConsumePairingCodeRequest::toString() const
{
    // Unlike the token requests, the code is shown here without masking.
    return QStringLiteral("ConsumePairingCodeRequest(")
        + fieldsToString({
            { "deviceUUID", deviceUUID },
            { "code", code },
        })
        + QLatin1Char(')');
}
