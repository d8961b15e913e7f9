/*
 * Converts a camera unit's capabilities between JSON and text. fromMap decodes "cameras" as a list
 * of Camera records, "codecs" as a string list and five required flags. toMap, toJson and toString
 * cover the same seven keys in the same order, and toJson is the dump of toMap.
 */
#include "backend/model/monitoring/Capabilities.h"

#include "backend/model/JsonFields.h"
#include "backend/model/JsonRecords.h"

using namespace JsonFields;
using namespace JsonRecords;

Capabilities Capabilities::fromMap(const Json& map)
{
    constexpr const char* name = "Capabilities";
    requireObject(map, name);
    Capabilities record;
    record.cameras = recordList<Camera>(map, name, "cameras");
    record.codecs = textList(map, name, "codecs");
    // The flags are read as required, so the struct's false defaults only hold for a
    // default-constructed record, not for a decoded one.
    record.isMotionDetectionSupported = requiredFlag(map, name, "isMotionDetectionSupported");
    record.isMotionRecordingSupported = requiredFlag(map, name, "isMotionRecordingSupported");
    record.isMotionSirenSupported = requiredFlag(map, name, "isMotionSirenSupported");
    record.isPlaybackSupported = requiredFlag(map, name, "isPlaybackSupported");
    record.isAudioAnalysisSupported = requiredFlag(map, name, "isAudioAnalysisSupported");
    return record;
}

Json Capabilities::toMap() const
{
    Json map = Json::object();
    map["cameras"] = recordListToJson(cameras);
    map["codecs"] = textListToJson(codecs);
    // Flags are assigned as plain bools, which nlohmann stores as JSON booleans, so no conversion
    // helper is needed.
    map["isMotionDetectionSupported"] = isMotionDetectionSupported;
    map["isMotionRecordingSupported"] = isMotionRecordingSupported;
    map["isMotionSirenSupported"] = isMotionSirenSupported;
    map["isPlaybackSupported"] = isPlaybackSupported;
    map["isAudioAnalysisSupported"] = isAudioAnalysisSupported;
    return map;
}

QByteArray Capabilities::toJson() const
{
    return QByteArray::fromStdString(toMap().dump());
}

QString Capabilities::toString() const
{
    // Lists and flags go through their own to-string helpers so that each value reaches
    // fieldsToString as text.
    return QStringLiteral("Capabilities(")
        + fieldsToString({
            { "cameras", recordListToString(cameras) },
            { "codecs", listToString(codecs) },
            { "isMotionDetectionSupported", boolToString(isMotionDetectionSupported) },
            { "isMotionRecordingSupported", boolToString(isMotionRecordingSupported) },
            { "isMotionSirenSupported", boolToString(isMotionSirenSupported) },
            { "isPlaybackSupported", boolToString(isPlaybackSupported) },
            { "isAudioAnalysisSupported", boolToString(isAudioAnalysisSupported) },
        })
        + QLatin1Char(')');
}
