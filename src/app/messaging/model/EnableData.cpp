/*
 * Converts the media switch record between a JSON object and compact text, reading through fromMap
 * and writing through toMap.
 */
#include "messaging/model/EnableData.h"

#include "messaging/model/PayloadFields.h"

namespace {
constexpr const char* kEnableDataRecord = "EnableData";
}

EnableData EnableData::fromMap(const nlohmann::ordered_json& map)
{
    PayloadFields::requireObject(map, kEnableDataRecord);
    EnableData record;
    // Only a JSON boolean is accepted: 1 or "true" makes the record unreadable, and a missing key
    // never falls back to false.
    record.enable = PayloadFields::asBool(PayloadFields::required(map, kEnableDataRecord, "enable"), kEnableDataRecord, "enable");
    return record;
}

EnableData EnableData::fromJson(const QString& text)
{
    return fromMap(PayloadFields::parse(text, kEnableDataRecord));
}

nlohmann::ordered_json EnableData::toMap() const
{
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    map["enable"] = enable;
    return map;
}

QString EnableData::toJson() const
{
    return PayloadFields::compact(toMap());
}

QString EnableData::toString() const
{
    return QString::fromLatin1(kEnableDataRecord) + toJson();
}
