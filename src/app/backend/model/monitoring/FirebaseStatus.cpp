/*
 * Converts a push-carried status alert between JSON text and a FirebaseStatus. fromJson parses the
 * text and hands the resulting object to fromMap. toJson returns the dump of toMap as a QString
 * rather than as bytes.
 */
#include "backend/model/monitoring/FirebaseStatus.h"

#include "backend/model/JsonFields.h"
#include "backend/model/JsonRecords.h"

using namespace JsonFields;
using namespace JsonRecords;

FirebaseStatus FirebaseStatus::fromMap(const Json& map)
{
    constexpr const char* name = "FirebaseStatus";
    requireObject(map, name);
    FirebaseStatus record;
    record.fromSubject = requiredText(map, name, "fromSubject");
    // createdAt is read as a millisecond count and written back as a plain JSON number.
    record.createdAt = requiredMillis(map, name, "createdAt");
    record.statusType = requiredText(map, name, "statusType");
    record.from = requiredText(map, name, "from");
    return record;
}

FirebaseStatus FirebaseStatus::fromJson(const QString& text)
{
    return fromMap(parse(text, "FirebaseStatus"));
}

Json FirebaseStatus::toMap() const
{
    Json map = Json::object();
    map["fromSubject"] = JsonFields::toJson(fromSubject);
    // statusType is written as the raw string and is not checked against FirebaseStatusType.
    map["createdAt"] = createdAt;
    map["statusType"] = JsonFields::toJson(statusType);
    map["from"] = JsonFields::toJson(from);
    return map;
}

QString FirebaseStatus::toJson() const
{
    return QString::fromStdString(toMap().dump());
}
