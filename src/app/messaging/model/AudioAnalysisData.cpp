#include "messaging/model/AudioAnalysisData.h"

#include "messaging/model/PayloadFields.h"

namespace {
// The record name passed to every PayloadFields check and used as the log prefix.
constexpr const char* kAudioAnalysisDataRecord = "AudioAnalysisData";
}

// Converts the sound-analysis record between JSON object, compact JSON text and log string. Field
// presence and types are checked through PayloadFields, and the record name is passed for its
// reports.
AudioAnalysisData AudioAnalysisData::fromMap(const nlohmann::ordered_json& map)
{
    // A payload that is not an object is refused before any field is read.
    PayloadFields::requireObject(map, kAudioAnalysisDataRecord);
    AudioAnalysisData record;
    // sound must be present; timestamp and confidence may be absent and then stay unset.
    record.sound = PayloadFields::asText(PayloadFields::required(map, kAudioAnalysisDataRecord, "sound"), kAudioAnalysisDataRecord, "sound");
    if (const auto* value = PayloadFields::optional(map, kAudioAnalysisDataRecord, "timestamp"))
        record.timestamp = PayloadFields::asNumber(*value, kAudioAnalysisDataRecord, "timestamp");
    if (const auto* value = PayloadFields::optional(map, kAudioAnalysisDataRecord, "confidence"))
        record.confidence = PayloadFields::asNumber(*value, kAudioAnalysisDataRecord, "confidence");
    return record;
}

AudioAnalysisData AudioAnalysisData::fromJson(const QString& text)
{
    return fromMap(PayloadFields::parse(text, kAudioAnalysisDataRecord));
}

nlohmann::ordered_json AudioAnalysisData::toMap() const
{
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    map["sound"] = PayloadFields::textValue(sound);
    // Unset optionals are left out instead of being written as null, so reading the map back
    // leaves them unset again.
    if (timestamp)
        map["timestamp"] = *timestamp;
    if (confidence)
        map["confidence"] = *confidence;
    return map;
}

QString AudioAnalysisData::toJson() const
{
    return PayloadFields::compact(toMap());
}

QString AudioAnalysisData::toString() const
{
    // The record name and the JSON are joined with no separator.
    return QString::fromLatin1(kAudioAnalysisDataRecord) + toJson();
}
