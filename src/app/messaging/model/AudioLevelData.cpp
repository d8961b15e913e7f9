/*
 * Converts the measured sound level, a single required integer "audioLevel", between JSON object,
 * compact text and a log string.
 */
#include "messaging/model/AudioLevelData.h"

#include "messaging/model/PayloadFields.h"

namespace {
constexpr const char* kAudioLevelDataRecord = "AudioLevelData";
}

AudioLevelData AudioLevelData::fromMap(const nlohmann::ordered_json& map)
{
    PayloadFields::requireObject(map, kAudioLevelDataRecord);
    AudioLevelData record;
    // The field must be present and is read through asInt.
    record.audioLevel = PayloadFields::asInt(PayloadFields::required(map, kAudioLevelDataRecord, "audioLevel"), kAudioLevelDataRecord, "audioLevel");
    return record;
}

AudioLevelData AudioLevelData::fromJson(const QString& text)
{
    return fromMap(PayloadFields::parse(text, kAudioLevelDataRecord));
}

nlohmann::ordered_json AudioLevelData::toMap() const
{
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    // Always written, so toJson output passes fromJson.
    map["audioLevel"] = audioLevel;
    return map;
}

QString AudioLevelData::toJson() const
{
    return PayloadFields::compact(toMap());
}

QString AudioLevelData::toString() const
{
    // A level of 0 logs as the record name followed directly by the compact JSON.
    return QString::fromLatin1(kAudioLevelDataRecord) + toJson();
}
