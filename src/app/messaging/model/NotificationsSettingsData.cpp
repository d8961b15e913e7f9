/*
 * Converts the notification switches between a JSON object and compact text. Reading goes through
 * fromMap and writing through toMap, whose output always has all four keys.
 */
#include "messaging/model/NotificationsSettingsData.h"

#include "messaging/model/PayloadFields.h"

namespace {
constexpr const char* kNotificationsSettingsDataRecord = "NotificationsSettingsData";
}

NotificationsSettingsData NotificationsSettingsData::fromMap(const nlohmann::ordered_json& map)
{
    PayloadFields::requireObject(map, kNotificationsSettingsDataRecord);
    NotificationsSettingsData record;
    // All four keys are required booleans. The struct's false defaults never fill a missing or
    // null key, which throws instead, and 0 or "false" is rejected as not a boolean.
    record.batteryCharging = PayloadFields::asBool(PayloadFields::required(map, kNotificationsSettingsDataRecord, "batteryCharging"), kNotificationsSettingsDataRecord, "batteryCharging");
    record.batteryLowLevel = PayloadFields::asBool(PayloadFields::required(map, kNotificationsSettingsDataRecord, "batteryLowLevel"), kNotificationsSettingsDataRecord, "batteryLowLevel");
    record.childDisconnect = PayloadFields::asBool(PayloadFields::required(map, kNotificationsSettingsDataRecord, "childDisconnect"), kNotificationsSettingsDataRecord, "childDisconnect");
    record.childAwake = PayloadFields::asBool(PayloadFields::required(map, kNotificationsSettingsDataRecord, "childAwake"), kNotificationsSettingsDataRecord, "childAwake");
    return record;
}

NotificationsSettingsData NotificationsSettingsData::fromJson(const QString& text)
{
    return fromMap(PayloadFields::parse(text, kNotificationsSettingsDataRecord));
}

nlohmann::ordered_json NotificationsSettingsData::toMap() const
{
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    // Written in the same order as read, so toJson gives e.g.
    // {"batteryCharging":true,"batteryLowLevel":false,"childDisconnect":true,"childAwake":false}.
    map["batteryCharging"] = batteryCharging;
    map["batteryLowLevel"] = batteryLowLevel;
    map["childDisconnect"] = childDisconnect;
    map["childAwake"] = childAwake;
    return map;
}

QString NotificationsSettingsData::toJson() const
{
    return PayloadFields::compact(toMap());
}

QString NotificationsSettingsData::toString() const
{
    // The record name comes straight before the JSON, with no separator.
    return QString::fromLatin1(kNotificationsSettingsDataRecord) + toJson();
}
