/*
 * Converts a subject's clip count between parsed JSON, JSON text and a log string. The subject is
 * a nested ApiSubject record, decoded, encoded and printed by that type.
 */
#include "backend/model/subject/SubjectVideoCount.h"

#include "backend/model/JsonFields.h"
#include "backend/model/JsonRecords.h"

using namespace JsonFields;
using namespace JsonRecords;

SubjectVideoCount SubjectVideoCount::fromMap(const Json& map)
{
    constexpr const char* name = "SubjectVideoCount";
    requireObject(map, name);
    SubjectVideoCount record;
    record.subjectResponseDto = ApiSubject::fromMap(required(map, name, "subjectResponseDto"));
    record.videoUuids = textList(map, name, "videoUuids");
    // videoCount is read as its own key and is not derived from videoUuids, so the two can differ.
    record.videoCount = requiredInt(map, name, "videoCount");
    return record;
}

Json SubjectVideoCount::toMap() const
{
    Json map = Json::object();
    // Encoding nests the subject's own map, so the output has the shape fromMap reads.
    map["subjectResponseDto"] = subjectResponseDto.toMap();
    map["videoUuids"] = textListToJson(videoUuids);
    map["videoCount"] = videoCount;
    return map;
}

QByteArray SubjectVideoCount::toJson() const
{
    return QByteArray::fromStdString(toMap().dump());
}

QString SubjectVideoCount::toString() const
{
    return QStringLiteral("SubjectVideoCount(")
        + fieldsToString({
            { "subjectResponseDto", subjectResponseDto.toString() },
            { "videoUuids", listToString(videoUuids) },
            { "videoCount", QString::number(videoCount) },
        })
        + QLatin1Char(')');
}
