/*
 * Converts a name and a raw avatar text between parsed JSON, JSON text and a log string; both keys
 * are read with the required helper.
 */
#include "backend/model/subject/SubjectRequest.h"

#include "backend/model/JsonFields.h"
#include "backend/model/JsonRecords.h"

using namespace JsonFields;
using namespace JsonRecords;

SubjectRequest SubjectRequest::fromMap(const Json& map)
{
    constexpr const char* name = "SubjectRequest";
    requireObject(map, name);
    SubjectRequest record;
    record.name = requiredText(map, name, "name");
    // The raw avatar text is kept as given, so any text, known value or not, passes through
    // decoding and encoding unchanged.
    record.avatarType = requiredText(map, name, "avatarType");
    return record;
}

Json SubjectRequest::toMap() const
{
    Json map = Json::object();
    map["name"] = JsonFields::toJson(name);
    map["avatarType"] = JsonFields::toJson(avatarType);
    return map;
}

QByteArray SubjectRequest::toJson() const
{
    return QByteArray::fromStdString(toMap().dump());
}

QString SubjectRequest::toString() const
{
    return QStringLiteral("SubjectRequest(")
        + fieldsToString({
            { "name", name },
            { "avatarType", avatarType },
        })
        + QLatin1Char(')');
}
