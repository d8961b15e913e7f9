/*
 * Reads and writes the talk-through record. fromMap takes the required "isActive" flag and, if
 * present, the "deviceId" text. toMap emits isActive first and deviceId only when set, so a record
 * read from JSON writes back with the same keys.
 */
#include "messaging/model/SpeakData.h"

#include "messaging/model/PayloadFields.h"

namespace {
constexpr const char* kSpeakDataRecord = "SpeakData";
}

SpeakData SpeakData::fromMap(const nlohmann::ordered_json& map)
{
    PayloadFields::requireObject(map, kSpeakDataRecord);
    SpeakData record;
    record.isActive = PayloadFields::asBool(PayloadFields::required(map, kSpeakDataRecord, "isActive"), kSpeakDataRecord, "isActive");
    // A missing deviceId leaves the optional empty rather than holding an empty string, which
    // keeps it apart from a sent "" when records are compared.
    if (const auto* value = PayloadFields::optional(map, kSpeakDataRecord, "deviceId"))
        record.deviceId = PayloadFields::asText(*value, kSpeakDataRecord, "deviceId");
    return record;
}

SpeakData SpeakData::fromJson(const QString& text)
{
    return fromMap(PayloadFields::parse(text, kSpeakDataRecord));
}

nlohmann::ordered_json SpeakData::toMap() const
{
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    map["isActive"] = isActive;
    if (deviceId)
        map["deviceId"] = PayloadFields::textValue(*deviceId);
    return map;
}

QString SpeakData::toJson() const
{
    return PayloadFields::compact(toMap());
}

QString SpeakData::toString() const
{
    return QString::fromLatin1(kSpeakDataRecord) + toJson();
}
