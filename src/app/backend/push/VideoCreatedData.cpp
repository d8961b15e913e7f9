/*
 * Converts a clip's push data between its JSON text, a JSON object and the struct. The ordered
 * JSON object keeps insertion order, so the keys go out as createdAt, subjectUuid, objectUuid.
 */
#include "backend/push/VideoCreatedData.h"

#include "backend/model/JsonFields.h"
#include "backend/model/JsonRecords.h"

using namespace JsonFields;
using namespace JsonRecords;

VideoCreatedData VideoCreatedData::fromMap(const Json& map)
{
    constexpr const char* name = "VideoCreatedData";
    // Checked first, so a non-object throws before any key is looked up; after that, the first
    // missing or mistyped key throws.
    requireObject(map, name);
    VideoCreatedData record;
    record.createdAt = requiredMillis(map, name, "createdAt");
    record.subjectUuid = requiredText(map, name, "subjectUuid");
    record.objectUuid = requiredText(map, name, "objectUuid");
    return record;
}

VideoCreatedData VideoCreatedData::fromJson(const QString& text)
{
    return fromMap(parse(text, "VideoCreatedData"));
}

Json VideoCreatedData::toMap() const
{
    Json map = Json::object();
    map["createdAt"] = createdAt;
    map["subjectUuid"] = JsonFields::toJson(subjectUuid);
    map["objectUuid"] = JsonFields::toJson(objectUuid);
    return map;
}

QString VideoCreatedData::toJson() const
{
    return QString::fromStdString(toMap().dump());
}
