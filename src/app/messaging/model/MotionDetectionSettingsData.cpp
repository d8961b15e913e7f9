/*
 * Converts the motion detection settings between a JSON object and compact text. fromMap requires
 * the enable switch and takes the other three keys only when they are present and not null. It
 * then folds the intensity to one lowercase name, so a record read from JSON writes back one of
 * the three spellings. The header's accessors supply defaults for whatever stays unset.
 */
#include "messaging/model/MotionDetectionSettingsData.h"

#include "messaging/model/PayloadFields.h"

namespace {
constexpr const char* kMotionDetectionSettingsDataRecord = "MotionDetectionSettingsData";
}

MotionDetectionSettingsData MotionDetectionSettingsData::fromMap(const nlohmann::ordered_json& map)
{
    PayloadFields::requireObject(map, kMotionDetectionSettingsDataRecord);
    MotionDetectionSettingsData record;
    // A missing enable throws, unlike the optional switches, which stay unset.
    record.enable = PayloadFields::asBool(PayloadFields::required(map, kMotionDetectionSettingsDataRecord, "enable"), kMotionDetectionSettingsDataRecord, "enable");
    if (const auto* value = PayloadFields::optional(map, kMotionDetectionSettingsDataRecord, "isSavingVideoEnabled"))
        record.isSavingVideoEnabled = PayloadFields::asBool(*value, kMotionDetectionSettingsDataRecord, "isSavingVideoEnabled");
    if (const auto* value = PayloadFields::optional(map, kMotionDetectionSettingsDataRecord, "isMotionSirenEnabled"))
        record.isMotionSirenEnabled = PayloadFields::asBool(*value, kMotionDetectionSettingsDataRecord, "isMotionSirenEnabled");
    if (const auto* value = PayloadFields::optional(map, kMotionDetectionSettingsDataRecord, "motionDetectionIntensity"))
        record.motionDetectionIntensity = PayloadFields::asText(*value, kMotionDetectionSettingsDataRecord, "motionDetectionIntensity");
    // The intensity is read without regard to case and kept by its own name; a name that is not
    // "low", "medium" or "high" makes the settings unreadable.
    if (record.motionDetectionIntensity) {
        // Stays empty until a name matches, so an empty value marks an unknown intensity.
        QString canonical;
        for (const char* name : {"low", "medium", "high"}) {
            // The match ignores case: "HIGH" or "High" sets canonical to "high", and an empty text
            // matches nothing.
            if (record.motionDetectionIntensity->compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                canonical = QLatin1String(name);
        }
        // unreadable throws, so the assignment below is reached only when a name has matched.
        if (canonical.isEmpty())
            PayloadFields::unreadable(kMotionDetectionSettingsDataRecord, QStringLiteral("unknown motion detection intensity \"%1\"")
                                                   .arg(*record.motionDetectionIntensity));
        // Replaces the received spelling, so "Medium" is written back as "medium".
        record.motionDetectionIntensity = canonical;
    }
    return record;
}

MotionDetectionSettingsData MotionDetectionSettingsData::fromJson(const QString& text)
{
    return fromMap(PayloadFields::parse(text, kMotionDetectionSettingsDataRecord));
}

nlohmann::ordered_json MotionDetectionSettingsData::toMap() const
{
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    // Unset optionals are left out, so keys that were absent on the way in stay absent on the way
    // out.
    map["enable"] = enable;
    if (isSavingVideoEnabled)
        map["isSavingVideoEnabled"] = *isSavingVideoEnabled;
    if (isMotionSirenEnabled)
        map["isMotionSirenEnabled"] = *isMotionSirenEnabled;
    if (motionDetectionIntensity)
        map["motionDetectionIntensity"] = PayloadFields::textValue(*motionDetectionIntensity);
    return map;
}

QString MotionDetectionSettingsData::toJson() const
{
    return PayloadFields::compact(toMap());
}

QString MotionDetectionSettingsData::toString() const
{
    return QString::fromLatin1(kMotionDetectionSettingsDataRecord) + toJson();
}
