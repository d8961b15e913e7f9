/*
 * Converts a push token update, a single required "fcmToken" key, between JSON and text.
 */
#include "backend/model/notifications/UpdateFcmTokenRequest.h"

#include "backend/model/JsonFields.h"
#include "backend/model/JsonRecords.h"

using namespace JsonFields;
using namespace JsonRecords;

UpdateFcmTokenRequest UpdateFcmTokenRequest::fromMap(const Json& map)
{
    constexpr const char* name = "UpdateFcmTokenRequest";
    requireObject(map, name);
    UpdateFcmTokenRequest record;
    record.fcmToken = requiredText(map, name, "fcmToken");
    return record;
}

Json UpdateFcmTokenRequest::toMap() const
{
    Json map = Json::object();
    // The wire form carries the token unmasked.
    map["fcmToken"] = JsonFields::toJson(fcmToken);
    return map;
}

QByteArray UpdateFcmTokenRequest::toJson() const
{
    return QByteArray::fromStdString(toMap().dump());
}

QString UpdateFcmTokenRequest::toString() const
{
    // The token goes through masked before it enters the readable form, as in the other
    // subscription requests.
    return QStringLiteral("UpdateFcmTokenRequest(")
        + fieldsToString({
            { "fcmToken", masked(fcmToken) },
        })
        + QLatin1Char(')');
}
