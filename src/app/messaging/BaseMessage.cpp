/*
 * Builds the part shared by every message and reads its payload in both forms. Outgoing payloads
 * are kept as a JSON string holding the record's text, and received ones as the decoded value.
 */
#include "messaging/BaseMessage.h"

BaseMessage::BaseMessage(CoreMessageType type, std::optional<nlohmann::ordered_json> data, QString sender,
                         QDateTime timestamp)
    : data(std::move(data)), sender(std::move(sender)), timestamp(std::move(timestamp)), m_type(type)
{
}

std::optional<nlohmann::ordered_json> BaseMessage::textData(const std::optional<QString>& dataText)
{
    if (!dataText)
        return std::nullopt;
    // The text is wrapped as a JSON string value, not parsed, so dataText() later returns it
    // unchanged.
    return nlohmann::ordered_json(dataText->toStdString());
}

Message BaseMessage::toMessage() const
{
    return Message{sender, timestamp.toMSecsSinceEpoch(), wireName(m_type), subtypeName()};
}

std::optional<nlohmann::ordered_json> BaseMessage::json() const
{
    if (!data)
        return std::nullopt;
    if (data->is_object())
        return *data;
    if (data->is_string()) {
        // Parsed without exceptions: text that is not JSON, or JSON of an array or number, gives
        // nothing.
        auto decoded = nlohmann::ordered_json::parse(data->get<std::string>(), nullptr, false);
        if (decoded.is_object())
            return decoded;
    }
    return std::nullopt;
}

std::optional<QString> BaseMessage::dataText() const
{
    if (!data)
        return std::nullopt;
    if (data->is_string())
        return QString::fromStdString(data->get<std::string>());
    // Any other value is written compact: a received object {"a":1} gives the text {"a":1}.
    return QString::fromStdString(data->dump());
}
