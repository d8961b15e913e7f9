/*
 * Converts the list of clip ids to delete between parsed JSON, JSON text and a log string. The
 * list is the only key.
 */
#include "backend/model/subject/DeleteSubjectVideosRequest.h"

#include "backend/model/JsonFields.h"
#include "backend/model/JsonRecords.h"

using namespace JsonFields;
using namespace JsonRecords;

DeleteSubjectVideosRequest DeleteSubjectVideosRequest::fromMap(const Json& map)
{
    constexpr const char* name = "DeleteSubjectVideosRequest";
    requireObject(map, name);
    DeleteSubjectVideosRequest record;
    record.objectUuids = textList(map, name, "objectUuids");
    return record;
}

Json DeleteSubjectVideosRequest::toMap() const
{
    Json map = Json::object();
    // The key is written even when the list is empty, so the encoded request always carries
    // objectUuids.
    map["objectUuids"] = textListToJson(objectUuids);
    return map;
}

QByteArray DeleteSubjectVideosRequest::toJson() const
{
    return QByteArray::fromStdString(toMap().dump());
}

QString DeleteSubjectVideosRequest::toString() const
{
    return QStringLiteral("DeleteSubjectVideosRequest(")
        + fieldsToString({
            { "objectUuids", listToString(objectUuids) },
        })
        + QLatin1Char(')');
}
