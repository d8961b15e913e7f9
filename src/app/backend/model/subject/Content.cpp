/*
 * Converts a clip record between parsed JSON, JSON text and a log string. objectUuid and url are
 * required, the five other keys are optional, and the dates stay as text.
 */
#include "backend/model/subject/Content.h"

#include "backend/model/JsonFields.h"
#include "backend/model/JsonRecords.h"

using namespace JsonFields;
using namespace JsonRecords;

Content Content::fromMap(const Json& map)
{
    constexpr const char* name = "Content";
    requireObject(map, name);
    Content record;
    record.objectUuid = requiredText(map, name, "objectUuid");
    record.url = requiredText(map, name, "url");
    record.contentType = optionalText(map, name, "contentType");
    record.createdAt = optionalText(map, name, "createdAt");
    record.objectName = optionalText(map, name, "objectName");
    record.subjectUuid = optionalText(map, name, "subjectUuid");
    record.uploadCompletedAt = optionalText(map, name, "uploadCompletedAt");
    return record;
}

Json Content::toMap() const
{
    Json map = Json::object();
    // Keys are written in the order they are decoded. nlohmann::ordered_json keeps insertion
    // order, so the dumped text follows that order too.
    map["objectUuid"] = JsonFields::toJson(objectUuid);
    map["url"] = JsonFields::toJson(url);
    // An absent optional key is left out of the map rather than written as null, so a clip decoded
    // without contentType encodes without it as well.
    if (contentType)
        map["contentType"] = JsonFields::toJson(*contentType);
    if (createdAt)
        map["createdAt"] = JsonFields::toJson(*createdAt);
    if (objectName)
        map["objectName"] = JsonFields::toJson(*objectName);
    if (subjectUuid)
        map["subjectUuid"] = JsonFields::toJson(*subjectUuid);
    if (uploadCompletedAt)
        map["uploadCompletedAt"] = JsonFields::toJson(*uploadCompletedAt);
    return map;
}

QByteArray Content::toJson() const
{
    return QByteArray::fromStdString(toMap().dump());
}

QString Content::toString() const
{
    // Every field is printed, present or not, in the same order as decoding.
    return QStringLiteral("Content(")
        + fieldsToString({
            { "objectUuid", objectUuid },
            { "url", url },
            { "contentType", optionalToString(contentType) },
            { "createdAt", optionalToString(createdAt) },
            { "objectName", optionalToString(objectName) },
            { "subjectUuid", optionalToString(subjectUuid) },
            { "uploadCompletedAt", optionalToString(uploadCompletedAt) },
        })
        + QLatin1Char(')');
}
