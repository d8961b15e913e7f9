/*
 * Converts the pairing request between a JSON object and compact text. fromJson parses under the
 * nesting limit, and fromMap requires all three text keys.
 */
#include "messaging/model/PairingRequest.h"

#include "messaging/model/PayloadFields.h"

namespace {
constexpr const char* kPairingRequestRecord = "PairingRequest";
}

PairingRequest PairingRequest::fromMap(const nlohmann::ordered_json& map)
{
    PayloadFields::requireObject(map, kPairingRequestRecord);
    PairingRequest record;
    // Only an absent key, a null or a non-text value fails; an empty name is accepted.
    record.deviceName = PayloadFields::asText(PayloadFields::required(map, kPairingRequestRecord, "deviceName"), kPairingRequestRecord, "deviceName");
    record.version = PayloadFields::asText(PayloadFields::required(map, kPairingRequestRecord, "version"), kPairingRequestRecord, "version");
    record.platform = PayloadFields::asText(PayloadFields::required(map, kPairingRequestRecord, "platform"), kPairingRequestRecord, "platform");
    return record;
}

PairingRequest PairingRequest::fromJson(const QString& text)
{
    return fromMap(PayloadFields::parse(text, kPairingRequestRecord));
}

nlohmann::ordered_json PairingRequest::toMap() const
{
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    // Keys are written in the order deviceName, version, platform, because ordered_json keeps
    // insertion order.
    map["deviceName"] = PayloadFields::textValue(deviceName);
    map["version"] = PayloadFields::textValue(version);
    map["platform"] = PayloadFields::textValue(platform);
    return map;
}

QString PairingRequest::toJson() const
{
    return PayloadFields::compact(toMap());
}

QString PairingRequest::toString() const
{
    // Gives e.g. PairingRequest{"deviceName":"Nursery","version":"1","platform":"x"}, the name
    // followed directly by the compact JSON.
    return QString::fromLatin1(kPairingRequestRecord) + toJson();
}
