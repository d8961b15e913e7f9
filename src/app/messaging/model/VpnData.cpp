/*
 * Converts the VPN description between JSON and the struct; its only key, "vpn", is optional in
 * both directions.
 */
#include "messaging/model/VpnData.h"

#include "messaging/model/PayloadFields.h"

namespace {
constexpr const char* kVpnDataRecord = "VpnData";
}

VpnData VpnData::fromMap(const nlohmann::ordered_json& map)
{
    PayloadFields::requireObject(map, kVpnDataRecord);
    VpnData record;
    // With no required key, an empty object {} still reads, giving a record whose vpn is empty,
    // which toMap turns back into {}.
    if (const auto* value = PayloadFields::optional(map, kVpnDataRecord, "vpn"))
        record.vpn = PayloadFields::asText(*value, kVpnDataRecord, "vpn");
    return record;
}

VpnData VpnData::fromJson(const QString& text)
{
    return fromMap(PayloadFields::parse(text, kVpnDataRecord));
}

nlohmann::ordered_json VpnData::toMap() const
{
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    if (vpn)
        map["vpn"] = PayloadFields::textValue(*vpn);
    return map;
}

QString VpnData::toJson() const
{
    return PayloadFields::compact(toMap());
}

QString VpnData::toString() const
{
    return QString::fromLatin1(kVpnDataRecord) + toJson();
}
