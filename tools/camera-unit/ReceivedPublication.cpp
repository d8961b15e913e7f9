/*
 * Decodes an incoming publication and logs it. Unreadable payloads are logged with the exception
 * text and give nothing. The unit's own messages are dropped by comparing the sender with ownId.
 * The rest are logged with type, subtype, sender and data (JSON null when there is no data) and
 * returned.
 */
#include "ReceivedPublication.h"

#include "EventLog.h"

#include <exception>

std::optional<MqttPayloadCodec::Decoded> ReceivedPublication::read(
    const QString& topic, const QByteArray& payload, const QString& ownId)
{
    MqttPayloadCodec::Decoded decoded;
    try {
        decoded = MqttPayloadCodec::decodePublication(payload);
    } catch (const std::exception& error) {
        EventLog::write({ { "event", "unreadable" }, { "topic", topic.toStdString() }, { "error", error.what() } });
        return std::nullopt;
    }
    const Message& message = decoded.message;
    // The unit's own publications are dropped silently, with no event written.
    if (message.sender == ownId)
        return std::nullopt;
    EventLog::write({ { "event", "received" }, { "topic", topic.toStdString() }, { "type", message.type.toStdString() },
        { "subtype", message.subtype.toStdString() }, { "sender", message.sender.toStdString() },
        { "data", decoded.data ? *decoded.data : nlohmann::ordered_json() } });
    return decoded;
}
