/*
 * Converts the pairing answer between a JSON object and compact text. fromMap requires the three
 * device texts plus the accepted flag, and toMap writes all four keys back in that order.
 */
#include "messaging/model/PairingResponse.h"

#include "messaging/model/PayloadFields.h"

namespace {
constexpr const char* kPairingResponseRecord = "PairingResponse";
}

PairingResponse PairingResponse::fromMap(const nlohmann::ordered_json& map)
{
    PayloadFields::requireObject(map, kPairingResponseRecord);
    PairingResponse record;
    record.deviceName = PayloadFields::asText(PayloadFields::required(map, kPairingResponseRecord, "deviceName"), kPairingResponseRecord, "deviceName");
    record.version = PayloadFields::asText(PayloadFields::required(map, kPairingResponseRecord, "version"), kPairingResponseRecord, "version");
    record.platform = PayloadFields::asText(PayloadFields::required(map, kPairingResponseRecord, "platform"), kPairingResponseRecord, "platform");
    // accepted must be a JSON boolean: "true" or 1 makes the response unreadable rather than
    // counting as acceptance, and a missing flag is not read as a refusal.
    record.accepted = PayloadFields::asBool(PayloadFields::required(map, kPairingResponseRecord, "accepted"), kPairingResponseRecord, "accepted");
    return record;
}

PairingResponse PairingResponse::fromJson(const QString& text)
{
    return fromMap(PayloadFields::parse(text, kPairingResponseRecord));
}

nlohmann::ordered_json PairingResponse::toMap() const
{
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    map["deviceName"] = PayloadFields::textValue(deviceName);
    map["version"] = PayloadFields::textValue(version);
    map["platform"] = PayloadFields::textValue(platform);
    // Written as a JSON boolean, so a refusal still sends the key with false.
    map["accepted"] = accepted;
    return map;
}

QString PairingResponse::toJson() const
{
    return PayloadFields::compact(toMap());
}

QString PairingResponse::toString() const
{
    return QString::fromLatin1(kPairingResponseRecord) + toJson();
}
