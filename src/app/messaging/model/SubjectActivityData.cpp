/*
 * Carries the subject's activity text between JSON and the struct, reading the required "activity"
 * key as is. normalizedActivity then folds that free text onto three fixed names.
 */
#include "messaging/model/SubjectActivityData.h"

#include "messaging/model/PayloadFields.h"

namespace {
constexpr const char* kSubjectActivityDataRecord = "SubjectActivityData";
}

SubjectActivityData SubjectActivityData::fromMap(const nlohmann::ordered_json& map)
{
    PayloadFields::requireObject(map, kSubjectActivityDataRecord);
    SubjectActivityData record;
    record.activity = PayloadFields::asText(PayloadFields::required(map, kSubjectActivityDataRecord, "activity"), kSubjectActivityDataRecord, "activity");
    return record;
}

SubjectActivityData SubjectActivityData::fromJson(const QString& text)
{
    return fromMap(PayloadFields::parse(text, kSubjectActivityDataRecord));
}

nlohmann::ordered_json SubjectActivityData::toMap() const
{
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    map["activity"] = PayloadFields::textValue(activity);
    return map;
}

QString SubjectActivityData::toJson() const
{
    return PayloadFields::compact(toMap());
}

QString SubjectActivityData::toString() const
{
    return QString::fromLatin1(kSubjectActivityDataRecord) + toJson();
}

QString SubjectActivityData::normalizedActivity() const
{
    // The text is checked against each name in turn, ignoring case, and the matching list entry is
    // returned rather than the stored text. "Active" gives "active", while "asleep" or an empty
    // activity falls through to "unknown".
    for (const char* name : {"active", "inactive", "unknown"}) {
        if (activity.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return QLatin1String(name);
    }
    return QStringLiteral("unknown");
}
