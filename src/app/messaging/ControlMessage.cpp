/*
 * Makes control messages either for sending or from a received envelope. An outgoing one is
 * stamped with the current UTC time and carries the payload as JSON text.
 */
#include "messaging/ControlMessage.h"

ControlMessage::ControlMessage(ControlMessageSubtype subtype, std::optional<nlohmann::ordered_json> data, QString sender, QDateTime timestamp)
    : BaseMessage(CoreMessageType::control, std::move(data), std::move(sender), std::move(timestamp)), subtype(subtype)
{
}

std::shared_ptr<ControlMessage> ControlMessage::outgoing(ControlMessageSubtype subtype, QString sender, std::optional<QString> dataText)
{
    return std::make_shared<ControlMessage>(subtype, textData(dataText), std::move(sender), QDateTime::currentDateTimeUtc());
}

std::shared_ptr<ControlMessage> ControlMessage::received(const Message& message, std::optional<nlohmann::ordered_json> data)
{
    // The sender and the UTC time come from the envelope; the subtype name must match a known
    // subtype.
    return std::make_shared<ControlMessage>(requireWireName<ControlMessageSubtype>(message.subtype), std::move(data), message.sender,
                                     message.getDateTime());
}

QString ControlMessage::subtypeName() const
{
    return wireName(subtype);
}
