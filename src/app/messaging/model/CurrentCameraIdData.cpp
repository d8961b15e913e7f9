/*
 * Converts the current camera record between a JSON object and compact text: fromJson parses the
 * text and passes it to fromMap, while toJson serializes the object built by toMap.
 */
#include "messaging/model/CurrentCameraIdData.h"

#include "messaging/model/PayloadFields.h"

namespace {
constexpr const char* kCurrentCameraIdDataRecord = "CurrentCameraIdData";
}

CurrentCameraIdData CurrentCameraIdData::fromMap(const nlohmann::ordered_json& map)
{
    PayloadFields::requireObject(map, kCurrentCameraIdDataRecord);
    CurrentCameraIdData record;
    // A missing, null or non-text "id" throws UnreadablePayloadException; an empty text is kept as
    // is.
    record.id = PayloadFields::asText(PayloadFields::required(map, kCurrentCameraIdDataRecord, "id"), kCurrentCameraIdDataRecord, "id");
    return record;
}

CurrentCameraIdData CurrentCameraIdData::fromJson(const QString& text)
{
    return fromMap(PayloadFields::parse(text, kCurrentCameraIdDataRecord));
}

nlohmann::ordered_json CurrentCameraIdData::toMap() const
{
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    map["id"] = PayloadFields::textValue(id);
    return map;
}

QString CurrentCameraIdData::toJson() const
{
    return PayloadFields::compact(toMap());
}

QString CurrentCameraIdData::toString() const
{
    // Puts the record name straight before the JSON, e.g. CurrentCameraIdData{"id":"back"}.
    return QString::fromLatin1(kCurrentCameraIdDataRecord) + toJson();
}
