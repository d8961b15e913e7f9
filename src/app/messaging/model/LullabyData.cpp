/*
 * Converts the lullaby record between a JSON object and compact text. fromMap requires a volume
 * and takes the track id and state only when they are present and not null; toMap writes back only
 * the ones that are set.
 */
#include "messaging/model/LullabyData.h"

#include "messaging/model/PayloadFields.h"

namespace {
constexpr const char* kLullabyDataRecord = "LullabyData";
}

LullabyData LullabyData::fromMap(const nlohmann::ordered_json& map)
{
    PayloadFields::requireObject(map, kLullabyDataRecord);
    LullabyData record;
    // Any JSON number is accepted and held as a double, so a received 1 is written back as 1.0.
    record.volume = PayloadFields::asNumber(PayloadFields::required(map, kLullabyDataRecord, "volume"), kLullabyDataRecord, "volume");
    if (const auto* value = PayloadFields::optional(map, kLullabyDataRecord, "lullabyUuid"))
        record.lullabyUuid = PayloadFields::asText(*value, kLullabyDataRecord, "lullabyUuid");
    if (const auto* value = PayloadFields::optional(map, kLullabyDataRecord, "state"))
        record.state = PayloadFields::asText(*value, kLullabyDataRecord, "state");
    return record;
}

LullabyData LullabyData::fromJson(const QString& text)
{
    return fromMap(PayloadFields::parse(text, kLullabyDataRecord));
}

nlohmann::ordered_json LullabyData::toMap() const
{
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    map["volume"] = volume;
    if (lullabyUuid)
        map["lullabyUuid"] = PayloadFields::textValue(*lullabyUuid);
    if (state)
        map["state"] = PayloadFields::textValue(*state);
    return map;
}

QString LullabyData::toJson() const
{
    return PayloadFields::compact(toMap());
}

QString LullabyData::toString() const
{
    return QString::fromLatin1(kLullabyDataRecord) + toJson();
}
