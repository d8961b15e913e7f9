/*
 * Converts a per-subject notification subscription between JSON and text. The push token and the
 * subject UUID are both required on decode and are always written on encode.
 */
#include "backend/model/notifications/SubscribeNotificationsRequest.h"

#include "backend/model/JsonFields.h"
#include "backend/model/JsonRecords.h"

using namespace JsonFields;
using namespace JsonRecords;

SubscribeNotificationsRequest SubscribeNotificationsRequest::fromMap(const Json& map)
{
    constexpr const char* name = "SubscribeNotificationsRequest";
    requireObject(map, name);
    SubscribeNotificationsRequest record;
    record.fcmToken = requiredText(map, name, "fcmToken");
    record.subjectUUID = requiredText(map, name, "subjectUUID");
    return record;
}

Json SubscribeNotificationsRequest::toMap() const
{
    Json map = Json::object();
    // The wire JSON carries the token in full, and only toString masks it.
    map["fcmToken"] = JsonFields::toJson(fcmToken);
    map["subjectUUID"] = JsonFields::toJson(subjectUUID);
    return map;
}

QByteArray SubscribeNotificationsRequest::toJson() const
{
    return QByteArray::fromStdString(toMap().dump());
}

QString SubscribeNotificationsRequest::toString() const
{
    // Only the token is masked, so the subject UUID appears in the readable form as it is.
    return QStringLiteral("SubscribeNotificationsRequest(")
        + fieldsToString({
            { "fcmToken", masked(fcmToken) },
            { "subjectUUID", subjectUUID },
        })
        + QLatin1Char(')');
}
