/*
 * Converts the connection type record, a single required text "type", between JSON object, compact
 * text and a log string. It can also map the type onto a fixed list of known names.
 */
#include "messaging/model/ConnectivityData.h"

#include "messaging/model/PayloadFields.h"

namespace {
constexpr const char* kConnectivityDataRecord = "ConnectivityData";
}

ConnectivityData ConnectivityData::fromMap(const nlohmann::ordered_json& map)
{
    PayloadFields::requireObject(map, kConnectivityDataRecord);
    ConnectivityData record;
    // The type is kept as received; no check against the known names is made here.
    record.type = PayloadFields::asText(PayloadFields::required(map, kConnectivityDataRecord, "type"), kConnectivityDataRecord, "type");
    return record;
}

ConnectivityData ConnectivityData::fromJson(const QString& text)
{
    return fromMap(PayloadFields::parse(text, kConnectivityDataRecord));
}

nlohmann::ordered_json ConnectivityData::toMap() const
{
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    // The raw text is written back unchanged.
    map["type"] = PayloadFields::textValue(type);
    return map;
}

QString ConnectivityData::toJson() const
{
    return PayloadFields::compact(toMap());
}

QString ConnectivityData::toString() const
{
    return QString::fromLatin1(kConnectivityDataRecord) + toJson();
}

QString ConnectivityData::normalizedType() const
{
    // Unlike BatteryData::normalizedState, the match is case-sensitive: "wifi" is kept but "WiFi"
    // reads as "unknown".
    for (const char* value : {"edge", "3g", "lte", "5g", "wifi", "ethernet", "vpn", "p2p", "unknown"}) {
        if (type == QLatin1String(value))
            return type;
    }
    // Any unlisted or empty type, in any case, ends here.
    return QStringLiteral("unknown");
}
