/*
 * Makes discovery messages for sending or from a received envelope. It also reads the announcing
 * device's record from ping, pong and bye messages.
 */
#include "messaging/InfoMessage.h"

InfoMessage::InfoMessage(InfoMessageSubtype subtype, std::optional<nlohmann::ordered_json> data, QString sender, QDateTime timestamp)
    : BaseMessage(CoreMessageType::info, std::move(data), std::move(sender), std::move(timestamp)), subtype(subtype)
{
}

std::shared_ptr<InfoMessage> InfoMessage::outgoing(InfoMessageSubtype subtype, QString sender, std::optional<QString> dataText)
{
    return std::make_shared<InfoMessage>(subtype, textData(dataText), std::move(sender), QDateTime::currentDateTimeUtc());
}

std::shared_ptr<InfoMessage> InfoMessage::received(const Message& message, std::optional<nlohmann::ordered_json> data)
{
    return std::make_shared<InfoMessage>(requireWireName<InfoMessageSubtype>(message.subtype), std::move(data), message.sender,
                                     message.getDateTime());
}

QString InfoMessage::subtypeName() const
{
    return wireName(subtype);
}

std::optional<DiscoveryDeviceData> InfoMessage::getPingPongData() const
{
    // Other subtypes return nothing without reading the payload.
    if (subtype != InfoMessageSubtype::ping && subtype != InfoMessageSubtype::pong && subtype != InfoMessageSubtype::bye)
        return std::nullopt;
    // A missing or non-object payload becomes an empty object, so fromMap alone decides
    // readability; json() also decodes an outgoing message's text.
    return DiscoveryDeviceData::fromMap(json().value_or(nlohmann::ordered_json::object()));
}
