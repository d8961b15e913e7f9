/*
 * Converts the envelope to and from JSON. Reading requires each of the four keys with the right
 * kind of value; writing emits them in the fixed order sender, timestamp, type, subtype.
 */
#include "messaging/Message.h"

#include "messaging/model/PayloadFields.h"

namespace {
// Record name used in the error text of an unreadable envelope.
constexpr const char* kMessageRecord = "Message";
}

Message Message::fromMap(const nlohmann::ordered_json& map)
{
    Message message;
    message.sender = PayloadFields::asText(PayloadFields::required(map, kMessageRecord, "sender"), kMessageRecord, "sender");
    const auto& timestamp = PayloadFields::required(map, kMessageRecord, "timestamp");
    // Only a JSON integer passes: 1.5e12 or a quoted number is reported unreadable.
    if (!timestamp.is_number_integer())
        PayloadFields::unreadable(kMessageRecord, QStringLiteral("\"timestamp\" is not a whole number"));
    message.timestamp = timestamp.get<qint64>();
    message.type = PayloadFields::asText(PayloadFields::required(map, kMessageRecord, "type"), kMessageRecord, "type");
    message.subtype = PayloadFields::asText(PayloadFields::required(map, kMessageRecord, "subtype"), kMessageRecord, "subtype");
    return message;
}

nlohmann::ordered_json Message::toMap() const
{
    // An ordered object keeps insertion order, so the compact text always begins with "{" followed
    // by "sender".
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    map["sender"] = sender.toStdString();
    map["timestamp"] = timestamp;
    map["type"] = type.toStdString();
    map["subtype"] = subtype.toStdString();
    return map;
}

QString Message::toJson() const
{
    return PayloadFields::compact(toMap());
}

QDateTime Message::getDateTime() const
{
    // In UTC: converting to local time costs a time-zone look-up per message; whoever shows the time
    // converts it.
    return QDateTime::fromMSecsSinceEpoch(timestamp, Qt::UTC);
}
