/*
 * Reads and writes the analysis on/off record, holding one required boolean "enable". The record
 * can be a JSON object, compact text or a log string.
 */
#include "messaging/model/AudioAnalysisSettingsData.h"

#include "messaging/model/PayloadFields.h"

namespace {
constexpr const char* kAudioAnalysisSettingsDataRecord = "AudioAnalysisSettingsData";
}

AudioAnalysisSettingsData AudioAnalysisSettingsData::fromMap(const nlohmann::ordered_json& map)
{
    // A payload that is not an object is refused before the field lookup.
    PayloadFields::requireObject(map, kAudioAnalysisSettingsDataRecord);
    AudioAnalysisSettingsData record;
    // enable must be present; the member's default of false is never used as a fallback here.
    record.enable = PayloadFields::asBool(PayloadFields::required(map, kAudioAnalysisSettingsDataRecord, "enable"), kAudioAnalysisSettingsDataRecord, "enable");
    return record;
}

AudioAnalysisSettingsData AudioAnalysisSettingsData::fromJson(const QString& text)
{
    return fromMap(PayloadFields::parse(text, kAudioAnalysisSettingsDataRecord));
}

nlohmann::ordered_json AudioAnalysisSettingsData::toMap() const
{
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    // Always written, so toJson output carries the field fromMap requires.
    map["enable"] = enable;
    return map;
}

QString AudioAnalysisSettingsData::toJson() const
{
    return PayloadFields::compact(toMap());
}

QString AudioAnalysisSettingsData::toString() const
{
    // Name and JSON are joined directly.
    return QString::fromLatin1(kAudioAnalysisSettingsDataRecord) + toJson();
}
