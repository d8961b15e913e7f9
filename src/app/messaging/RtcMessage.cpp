/*
 * Creates signalling messages in two ways. Outgoing ones get the current UTC time. Received ones
 * take the subtype, sender and time from the envelope, with the subtype name turned back into the
 * enum.
 */
#include "messaging/RtcMessage.h"

RtcMessage::RtcMessage(RtcMessageSubtype subtype, std::optional<nlohmann::ordered_json> data, QString sender, QDateTime timestamp)
    : BaseMessage(CoreMessageType::rtc, std::move(data), std::move(sender), std::move(timestamp)), subtype(subtype)
{
}

std::shared_ptr<RtcMessage> RtcMessage::outgoing(RtcMessageSubtype subtype, QString sender, std::optional<QString> dataText)
{
    // The time is the moment of building; the payload comes from the optional JSON text via
    // textData.
    return std::make_shared<RtcMessage>(subtype, textData(dataText), std::move(sender), QDateTime::currentDateTimeUtc());
}

std::shared_ptr<RtcMessage> RtcMessage::received(const Message& message, std::optional<nlohmann::ordered_json> data)
{
    return std::make_shared<RtcMessage>(requireWireName<RtcMessageSubtype>(message.subtype), std::move(data), message.sender,
                                     message.getDateTime());
}

QString RtcMessage::subtypeName() const
{
    // The same name table that requireWireName reads in received().
    return wireName(subtype);
}
