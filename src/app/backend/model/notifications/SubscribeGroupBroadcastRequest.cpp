/*
 * Converts a broadcast-topic subscription between JSON and text. fromMap needs the push token and
 * the topic list. toMap writes them in that order, and toJson sends the token in full while
 * toString masks it.
 */
#include "backend/model/notifications/SubscribeGroupBroadcastRequest.h"

#include "backend/model/JsonFields.h"
#include "backend/model/JsonRecords.h"

using namespace JsonFields;
using namespace JsonRecords;

SubscribeGroupBroadcastRequest SubscribeGroupBroadcastRequest::fromMap(const Json& map)
{
    constexpr const char* name = "SubscribeGroupBroadcastRequest";
    requireObject(map, name);
    SubscribeGroupBroadcastRequest record;
    record.fcmToken = requiredText(map, name, "fcmToken");
    // The topics are read as a list of strings and written back through textListToJson.
    record.groupBroadcastTopics = textList(map, name, "groupBroadcastTopics");
    return record;
}

Json SubscribeGroupBroadcastRequest::toMap() const
{
    Json map = Json::object();
    map["fcmToken"] = JsonFields::toJson(fcmToken);
    map["groupBroadcastTopics"] = textListToJson(groupBroadcastTopics);
    return map;
}

QByteArray SubscribeGroupBroadcastRequest::toJson() const
{
    return QByteArray::fromStdString(toMap().dump());
}

QString SubscribeGroupBroadcastRequest::toString() const
{
    // The token is passed through masked, so toString never shows it in plain form. The topics are
    // shown as they are.
    return QStringLiteral("SubscribeGroupBroadcastRequest(")
        + fieldsToString({
            { "fcmToken", masked(fcmToken) },
            { "groupBroadcastTopics", listToString(groupBroadcastTopics) },
        })
        + QLatin1Char(')');
}
