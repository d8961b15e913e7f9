/*
 * Reads and writes whether a video plays on the camera unit. fromMap takes the required "isActive"
 * flag and an optional "deviceId" text. toMap writes isActive first and deviceId only when it
 * holds a value.
 */
#include "messaging/model/VideoPlaybackData.h"

#include "messaging/model/PayloadFields.h"

namespace {
constexpr const char* kVideoPlaybackDataRecord = "VideoPlaybackData";
}

VideoPlaybackData VideoPlaybackData::fromMap(const nlohmann::ordered_json& map)
{
    PayloadFields::requireObject(map, kVideoPlaybackDataRecord);
    VideoPlaybackData record;
    record.isActive = PayloadFields::asBool(PayloadFields::required(map, kVideoPlaybackDataRecord, "isActive"), kVideoPlaybackDataRecord, "isActive");
    if (const auto* value = PayloadFields::optional(map, kVideoPlaybackDataRecord, "deviceId"))
        record.deviceId = PayloadFields::asText(*value, kVideoPlaybackDataRecord, "deviceId");
    return record;
}

VideoPlaybackData VideoPlaybackData::fromJson(const QString& text)
{
    return fromMap(PayloadFields::parse(text, kVideoPlaybackDataRecord));
}

nlohmann::ordered_json VideoPlaybackData::toMap() const
{
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    map["isActive"] = isActive;
    // Omitting an unset deviceId keeps the output in step with fromMap, so {"isActive":false}
    // reads back to an equal record with deviceId empty.
    if (deviceId)
        map["deviceId"] = PayloadFields::textValue(*deviceId);
    return map;
}

QString VideoPlaybackData::toJson() const
{
    return PayloadFields::compact(toMap());
}

QString VideoPlaybackData::toString() const
{
    return QString::fromLatin1(kVideoPlaybackDataRecord) + toJson();
}
