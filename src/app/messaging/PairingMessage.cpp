/*
 * Builds pairing messages either for sending, stamped with the current UTC time, or from a
 * received envelope. For a received envelope, the subtype string is mapped back to the enum and
 * the envelope's sender and time are kept.
 */
#include "messaging/PairingMessage.h"

PairingMessage::PairingMessage(PairingMessageSubtype subtype, std::optional<nlohmann::ordered_json> data, QString sender, QDateTime timestamp)
    : BaseMessage(CoreMessageType::pairing, std::move(data), std::move(sender), std::move(timestamp)), subtype(subtype)
{
}

std::shared_ptr<PairingMessage> PairingMessage::outgoing(PairingMessageSubtype subtype, QString sender, std::optional<QString> dataText)
{
    // textData turns the optional JSON text into the payload; the timestamp is taken when the
    // message is built.
    return std::make_shared<PairingMessage>(subtype, textData(dataText), std::move(sender), QDateTime::currentDateTimeUtc());
}

std::shared_ptr<PairingMessage> PairingMessage::received(const Message& message, std::optional<nlohmann::ordered_json> data)
{
    return std::make_shared<PairingMessage>(requireWireName<PairingMessageSubtype>(message.subtype), std::move(data), message.sender,
                                     message.getDateTime());
}

QString PairingMessage::subtypeName() const
{
    // Gives the string form that received() maps back to the enum.
    return wireName(subtype);
}
