/*
 * Converts a call-to-monitor request, two required text ids, between JSON object, compact text and
 * a log string.
 */
#include "messaging/model/CallToMonitorData.h"

#include "messaging/model/PayloadFields.h"

namespace {
constexpr const char* kCallToMonitorDataRecord = "CallToMonitorData";
}

CallToMonitorData CallToMonitorData::fromMap(const nlohmann::ordered_json& map)
{
    // A payload that is not an object is refused before either id is read.
    PayloadFields::requireObject(map, kCallToMonitorDataRecord);
    CallToMonitorData record;
    // Both ids are required; a payload carrying only one of them does not produce a record.
    record.subjectId = PayloadFields::asText(PayloadFields::required(map, kCallToMonitorDataRecord, "subjectId"), kCallToMonitorDataRecord, "subjectId");
    record.deviceId = PayloadFields::asText(PayloadFields::required(map, kCallToMonitorDataRecord, "deviceId"), kCallToMonitorDataRecord, "deviceId");
    return record;
}

CallToMonitorData CallToMonitorData::fromJson(const QString& text)
{
    return fromMap(PayloadFields::parse(text, kCallToMonitorDataRecord));
}

nlohmann::ordered_json CallToMonitorData::toMap() const
{
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    // Both ids are always written, so fromJson accepts what toJson produces.
    map["subjectId"] = PayloadFields::textValue(subjectId);
    map["deviceId"] = PayloadFields::textValue(deviceId);
    return map;
}

QString CallToMonitorData::toJson() const
{
    return PayloadFields::compact(toMap());
}

QString CallToMonitorData::toString() const
{
    // The record name and the JSON follow each other directly.
    return QString::fromLatin1(kCallToMonitorDataRecord) + toJson();
}
