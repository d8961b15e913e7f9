/*
 * Converts the motion record between a JSON object and compact text, and maps its state text onto
 * a known state through normalizedState.
 */
#include "messaging/model/MotionData.h"

#include "messaging/model/PayloadFields.h"

namespace {
constexpr const char* kMotionDataRecord = "MotionData";
}

MotionData MotionData::fromMap(const nlohmann::ordered_json& map)
{
    PayloadFields::requireObject(map, kMotionDataRecord);
    MotionData record;
    record.state = PayloadFields::asText(PayloadFields::required(map, kMotionDataRecord, "state"), kMotionDataRecord, "state");
    if (const auto* value = PayloadFields::optional(map, kMotionDataRecord, "motionStart"))
        record.motionStart = PayloadFields::asNumber(*value, kMotionDataRecord, "motionStart");
    return record;
}

MotionData MotionData::fromJson(const QString& text)
{
    return fromMap(PayloadFields::parse(text, kMotionDataRecord));
}

nlohmann::ordered_json MotionData::toMap() const
{
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    // The raw state is written back unchanged, not its normalized form.
    map["state"] = PayloadFields::textValue(state);
    if (motionStart)
        map["motionStart"] = *motionStart;
    return map;
}

QString MotionData::toJson() const
{
    return PayloadFields::compact(toMap());
}

QString MotionData::toString() const
{
    return QString::fromLatin1(kMotionDataRecord) + toJson();
}

QString MotionData::normalizedState() const
{
    // Matching is case-sensitive: "inMotion" comes back as is, while "InMotion" or an empty state
    // yields "detectionOff".
    for (const char* value : {"detectionOff", "detectionOn", "inMotion"}) {
        if (state == QLatin1String(value))
            return state;
    }
    return QStringLiteral("detectionOff");
}
