/*
 * Reads and writes a device's discovery announcement. fromJson parses the text under the nesting
 * limit and hands the object to fromMap, which requires five keys and takes four more only when
 * they are present and not null. toMap writes the same keys back in a fixed order and leaves out
 * unset optionals; toJson and toString render that map. A null optional therefore comes back from
 * a round trip as an absent key.
 */
#include "messaging/model/DiscoveryDeviceData.h"

#include "messaging/model/PayloadFields.h"

namespace {
constexpr const char* kDiscoveryDeviceDataRecord = "DiscoveryDeviceData";
}

DiscoveryDeviceData DiscoveryDeviceData::fromMap(const nlohmann::ordered_json& map)
{
    // Checks the shape first, so a non-object payload fails with "not a JSON object" before any
    // key is looked up.
    PayloadFields::requireObject(map, kDiscoveryDeviceDataRecord);
    DiscoveryDeviceData record;
    record.version = PayloadFields::asText(PayloadFields::required(map, kDiscoveryDeviceDataRecord, "version"), kDiscoveryDeviceDataRecord, "version");
    record.platform = PayloadFields::asText(PayloadFields::required(map, kDiscoveryDeviceDataRecord, "platform"), kDiscoveryDeviceDataRecord, "platform");
    // The role must arrive as a text, which requireWireName turns into a DeviceRole.
    record.role = PayloadFields::asEnum<DeviceRole>(PayloadFields::required(map, kDiscoveryDeviceDataRecord, "role"), kDiscoveryDeviceDataRecord, "role");
    // Every list item must be text, so ["a", 3] throws naming "subjectIds"; an empty list is
    // accepted.
    record.subjectIds = PayloadFields::asTextList(PayloadFields::required(map, kDiscoveryDeviceDataRecord, "subjectIds"), kDiscoveryDeviceDataRecord, "subjectIds");
    record.deviceName = PayloadFields::asText(PayloadFields::required(map, kDiscoveryDeviceDataRecord, "deviceName"), kDiscoveryDeviceDataRecord, "deviceName");
    if (const auto* value = PayloadFields::optional(map, kDiscoveryDeviceDataRecord, "appState"))
        record.appState = PayloadFields::asEnum<AppState>(*value, kDiscoveryDeviceDataRecord, "appState");
    if (const auto* value = PayloadFields::optional(map, kDiscoveryDeviceDataRecord, "isPlaybackActive"))
        record.isPlaybackActive = PayloadFields::asBool(*value, kDiscoveryDeviceDataRecord, "isPlaybackActive");
    if (const auto* value = PayloadFields::optional(map, kDiscoveryDeviceDataRecord, "permissionStatus"))
        record.permissionStatus = PayloadFields::asInt(*value, kDiscoveryDeviceDataRecord, "permissionStatus");
    if (const auto* value = PayloadFields::optional(map, kDiscoveryDeviceDataRecord, "coreVersion"))
        record.coreVersion = PayloadFields::asText(*value, kDiscoveryDeviceDataRecord, "coreVersion");
    return record;
}

DiscoveryDeviceData DiscoveryDeviceData::fromJson(const QString& text)
{
    return fromMap(PayloadFields::parse(text, kDiscoveryDeviceDataRecord));
}

nlohmann::ordered_json DiscoveryDeviceData::toMap() const
{
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    map["version"] = PayloadFields::textValue(version);
    map["platform"] = PayloadFields::textValue(platform);
    // Writes the role by its wire name, the inverse of the asEnum read in fromMap.
    map["role"] = PayloadFields::textValue(wireName(role));
    map["subjectIds"] = PayloadFields::textListValue(subjectIds);
    map["deviceName"] = PayloadFields::textValue(deviceName);
    if (appState)
        map["appState"] = PayloadFields::textValue(wireName(*appState));
    if (isPlaybackActive)
        map["isPlaybackActive"] = *isPlaybackActive;
    if (permissionStatus)
        map["permissionStatus"] = *permissionStatus;
    if (coreVersion)
        map["coreVersion"] = PayloadFields::textValue(*coreVersion);
    return map;
}

QString DiscoveryDeviceData::toJson() const
{
    return PayloadFields::compact(toMap());
}

QString DiscoveryDeviceData::toString() const
{
    return QString::fromLatin1(kDiscoveryDeviceDataRecord) + toJson();
}
