/*
 * Converts the battery record, a required integer level and a required text state, between JSON
 * object, compact text and a log string. Its state can also be reduced to a fixed set of names.
 */
#include "messaging/model/BatteryData.h"

#include "messaging/model/PayloadFields.h"

namespace {
constexpr const char* kBatteryDataRecord = "BatteryData";
}

BatteryData BatteryData::fromMap(const nlohmann::ordered_json& map)
{
    PayloadFields::requireObject(map, kBatteryDataRecord);
    BatteryData record;
    // Both fields are required; level is read as an integer and state as text.
    record.level = PayloadFields::asInt(PayloadFields::required(map, kBatteryDataRecord, "level"), kBatteryDataRecord, "level");
    record.state = PayloadFields::asText(PayloadFields::required(map, kBatteryDataRecord, "state"), kBatteryDataRecord, "state");
    return record;
}

BatteryData BatteryData::fromJson(const QString& text)
{
    return fromMap(PayloadFields::parse(text, kBatteryDataRecord));
}

nlohmann::ordered_json BatteryData::toMap() const
{
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    map["level"] = level;
    // The raw state is written back as received; normalizedState is not applied here.
    map["state"] = PayloadFields::textValue(state);
    return map;
}

QString BatteryData::toJson() const
{
    return PayloadFields::compact(toMap());
}

QString BatteryData::toString() const
{
    return QString::fromLatin1(kBatteryDataRecord) + toJson();
}

QString BatteryData::normalizedState() const
{
    // Compared case-insensitively, with the list's lowercase spelling returned: "Charging" becomes
    // "charging".
    for (const char* name : {"unplugged", "charging", "full", "unknown"}) {
        if (state.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return QLatin1String(name);
    }
    // Any other text, the empty string included, reads as "unknown".
    return QStringLiteral("unknown");
}
