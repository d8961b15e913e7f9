/*
 * Reads and writes the camera unit's save-mode record as JSON. fromJson parses text and hands the
 * object to fromMap, which takes the two required flags and the optional low-resolution flag.
 * toMap writes them back in that key order, and toJson and toString are built on it. The record
 * name in the anonymous namespace labels every field read.
 */
#include "messaging/model/SaveModeData.h"

#include "messaging/model/PayloadFields.h"

namespace {
constexpr const char* kSaveModeDataRecord = "SaveModeData";
}

SaveModeData SaveModeData::fromMap(const nlohmann::ordered_json& map)
{
    PayloadFields::requireObject(map, kSaveModeDataRecord);
    SaveModeData record;
    record.isPowerSaveModeEnabled = PayloadFields::asBool(PayloadFields::required(map, kSaveModeDataRecord, "isPowerSaveModeEnabled"), kSaveModeDataRecord, "isPowerSaveModeEnabled");
    record.isLowDataModeEnabled = PayloadFields::asBool(PayloadFields::required(map, kSaveModeDataRecord, "isLowDataModeEnabled"), kSaveModeDataRecord, "isLowDataModeEnabled");
    // isLowResolutionEnabled stays empty unless the key is present, so toMap leaves it out again
    // and a record comes back unchanged after a write and a read.
    if (const auto* value = PayloadFields::optional(map, kSaveModeDataRecord, "isLowResolutionEnabled"))
        record.isLowResolutionEnabled = PayloadFields::asBool(*value, kSaveModeDataRecord, "isLowResolutionEnabled");
    return record;
}

SaveModeData SaveModeData::fromJson(const QString& text)
{
    return fromMap(PayloadFields::parse(text, kSaveModeDataRecord));
}

nlohmann::ordered_json SaveModeData::toMap() const
{
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    map["isPowerSaveModeEnabled"] = isPowerSaveModeEnabled;
    map["isLowDataModeEnabled"] = isLowDataModeEnabled;
    if (isLowResolutionEnabled)
        map["isLowResolutionEnabled"] = *isLowResolutionEnabled;
    return map;
}

QString SaveModeData::toJson() const
{
    return PayloadFields::compact(toMap());
}

QString SaveModeData::toString() const
{
    return QString::fromLatin1(kSaveModeDataRecord) + toJson();
}
