/*
 * Converts the noise threshold between JSON object, compact text and a log string. The record
 * holds one required integer.
 */
#include "messaging/model/AudioTresholdData.h"

#include "messaging/model/PayloadFields.h"

namespace {
constexpr const char* kAudioTresholdDataRecord = "AudioTresholdData";
}

AudioTresholdData AudioTresholdData::fromMap(const nlohmann::ordered_json& map)
{
    PayloadFields::requireObject(map, kAudioTresholdDataRecord);
    AudioTresholdData record;
    // The key is spelled "audioThreshold", unlike the record name that PayloadFields uses in its
    // reports.
    record.audioThreshold = PayloadFields::asInt(PayloadFields::required(map, kAudioTresholdDataRecord, "audioThreshold"), kAudioTresholdDataRecord, "audioThreshold");
    return record;
}

AudioTresholdData AudioTresholdData::fromJson(const QString& text)
{
    return fromMap(PayloadFields::parse(text, kAudioTresholdDataRecord));
}

nlohmann::ordered_json AudioTresholdData::toMap() const
{
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    // Always written, under the same key that fromMap reads.
    map["audioThreshold"] = audioThreshold;
    return map;
}

QString AudioTresholdData::toJson() const
{
    return PayloadFields::compact(toMap());
}

QString AudioTresholdData::toString() const
{
    // Record name and JSON with no separator.
    return QString::fromLatin1(kAudioTresholdDataRecord) + toJson();
}
