/*
 * Converts one page of clips between parsed JSON, JSON text and a log string. Every key is read
 * with a required helper, and the clips are read as a list of Content records.
 */
#include "backend/model/subject/ContentListResponse.h"

#include "backend/model/JsonFields.h"
#include "backend/model/JsonRecords.h"

using namespace JsonFields;
using namespace JsonRecords;

ContentListResponse ContentListResponse::fromMap(const Json& map)
{
    constexpr const char* name = "ContentListResponse";
    requireObject(map, name);
    ContentListResponse record;
    record.first = requiredFlag(map, name, "first");
    record.last = requiredFlag(map, name, "last");
    record.number = requiredInt(map, name, "number");
    record.numberOfElements = requiredInt(map, name, "numberOfElements");
    // numberOfElements is its own key and is not checked against the length of this list, so the
    // two can disagree.
    record.s3ContentResponseDtoList = recordList<Content>(map, name, "s3ContentResponseDtoList");
    record.size = requiredInt(map, name, "size");
    record.totalElements = requiredInt(map, name, "totalElements");
    record.totalPages = requiredInt(map, name, "totalPages");
    return record;
}

Json ContentListResponse::toMap() const
{
    Json map = Json::object();
    // All eight keys are always written, in decode order, so a decoded page encodes back to the
    // same set of keys.
    map["first"] = first;
    map["last"] = last;
    map["number"] = number;
    map["numberOfElements"] = numberOfElements;
    map["s3ContentResponseDtoList"] = recordListToJson(s3ContentResponseDtoList);
    map["size"] = size;
    map["totalElements"] = totalElements;
    map["totalPages"] = totalPages;
    return map;
}

QByteArray ContentListResponse::toJson() const
{
    return QByteArray::fromStdString(toMap().dump());
}

QString ContentListResponse::toString() const
{
    // Numbers and flags are turned into text first, because fieldsToString is given text values;
    // the clip list prints through recordListToString.
    return QStringLiteral("ContentListResponse(")
        + fieldsToString({
            { "first", boolToString(first) },
            { "last", boolToString(last) },
            { "number", QString::number(number) },
            { "numberOfElements", QString::number(numberOfElements) },
            { "s3ContentResponseDtoList", recordListToString(s3ContentResponseDtoList) },
            { "size", QString::number(size) },
            { "totalElements", QString::number(totalElements) },
            { "totalPages", QString::number(totalPages) },
        })
        + QLatin1Char(')');
}
