#include "backend/model/monitoring/FirebaseStatus.h"

#include "backend/model/JsonFields.h"
#include "backend/model/JsonRecords.h"

#include <cmath>
#include <stdexcept>

using namespace JsonFields;
using namespace JsonRecords;

FirebaseStatus FirebaseStatus::fromMap(const Json& map)
{
    constexpr const char* name = "FirebaseStatus";
    requireObject(map, name);
    FirebaseStatus record;
    record.fromSubject = requiredText(map, name, "fromSubject");
    const Json& createdAt = required(map, name, "createdAt");
    if (createdAt.is_number_integer())
        record.createdAt = createdAt.get<qint64>();
    else if (createdAt.is_number_float() && std::isfinite(createdAt.get<double>())
        && createdAt.get<double>() == std::trunc(createdAt.get<double>()))
        record.createdAt = qint64(createdAt.get<double>());
    else
        throw std::runtime_error("FirebaseStatus: \"createdAt\" is not a whole number");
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
    map["createdAt"] = createdAt;
    map["statusType"] = JsonFields::toJson(statusType);
    map["from"] = JsonFields::toJson(from);
    return map;
}

QString FirebaseStatus::toJson() const
{
    return QString::fromStdString(toMap().dump());
}
