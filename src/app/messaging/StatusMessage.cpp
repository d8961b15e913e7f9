/*
 * Creates status messages of a subject. Outgoing ones are stamped with the current UTC time.
 * Received ones take the subtype name, sender and envelope time, and the name is converted back to
 * the enum.
 */
#include "messaging/StatusMessage.h"

StatusMessage::StatusMessage(StatusMessageSubtype subtype, std::optional<nlohmann::ordered_json> data, QString sender, QDateTime timestamp)
    : BaseMessage(CoreMessageType::status, std::move(data), std::move(sender), std::move(timestamp)), subtype(subtype)
{
}

std::shared_ptr<StatusMessage> StatusMessage::outgoing(StatusMessageSubtype subtype, QString sender, std::optional<QString> dataText)
{
    // An absent dataText leaves the payload to textData; the time is the building moment.
    return std::make_shared<StatusMessage>(subtype, textData(dataText), std::move(sender), QDateTime::currentDateTimeUtc());
}

std::shared_ptr<StatusMessage> StatusMessage::received(const Message& message, std::optional<nlohmann::ordered_json> data)
{
    return std::make_shared<StatusMessage>(requireWireName<StatusMessageSubtype>(message.subtype), std::move(data), message.sender,
                                     message.getDateTime());
}

QString StatusMessage::subtypeName() const
{
    // Yields the name sendTopic appends to the status topic.
    return wireName(subtype);
}
