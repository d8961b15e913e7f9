#pragma once

#include "messaging/BaseMessage.h"
#include "messaging/Message.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

// The bytes of a publication. Outgoing text is written one UTF-16 code unit at a time: a unit up to
// 0xFF as one byte, a larger one as two bytes, low byte first; received bytes are read back one
// character per byte. The camera units speak exactly this, so it must not become UTF-8.
class MqttPayloadCodec {
public:
    // The envelope with the payload's JSON text as its first key: {"data":<dataText>,"sender":…}.
    static QString publicationText(const Message& message, const std::optional<QString>& dataText);
    static QByteArray encode(const QString& text);
    static QString decode(const QByteArray& bytes);

    // A received publication: its envelope and its data (absent when missing or null).
    struct Decoded {
        Message message;
        std::optional<nlohmann::ordered_json> data;
    };
    // Throws UnreadablePayloadException when the text is not a JSON object or the envelope is
    // incomplete.
    static Decoded decodePublication(const QByteArray& bytes);
    // The typed message of a received envelope, made once per publication and shared read-only by
    // every Messenger and subscriber. Throws UnreadablePayloadException for an unknown type or
    // subtype name.
    static std::shared_ptr<const BaseMessage> received(const Message& message,
                                                       std::optional<nlohmann::ordered_json> data);
};
