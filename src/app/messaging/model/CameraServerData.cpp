/*
 * Converts the camera server record between JSON object, compact text and a log string. The record
 * holds a required flag and an optional address.
 */
#include "messaging/model/CameraServerData.h"

#include "messaging/model/PayloadFields.h"

namespace {
constexpr const char* kCameraServerDataRecord = "CameraServerData";
}

CameraServerData CameraServerData::fromMap(const nlohmann::ordered_json& map)
{
    PayloadFields::requireObject(map, kCameraServerDataRecord);
    CameraServerData record;
    // isOn must be present and boolean.
    record.isOn = PayloadFields::asBool(PayloadFields::required(map, kCameraServerDataRecord, "isOn"), kCameraServerDataRecord, "isOn");
    // url may be missing, for instance while the server is off, and then stays unset.
    if (const auto* value = PayloadFields::optional(map, kCameraServerDataRecord, "url"))
        record.url = PayloadFields::asText(*value, kCameraServerDataRecord, "url");
    return record;
}

CameraServerData CameraServerData::fromJson(const QString& text)
{
    return fromMap(PayloadFields::parse(text, kCameraServerDataRecord));
}

nlohmann::ordered_json CameraServerData::toMap() const
{
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    map["isOn"] = isOn;
    // An unset url is left out rather than written as null.
    if (url)
        map["url"] = PayloadFields::textValue(*url);
    return map;
}

QString CameraServerData::toJson() const
{
    return PayloadFields::compact(toMap());
}

QString CameraServerData::toString() const
{
    // The record name is joined to the JSON without a separator.
    return QString::fromLatin1(kCameraServerDataRecord) + toJson();
}
