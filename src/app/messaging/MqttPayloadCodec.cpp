#include "messaging/MqttPayloadCodec.h"

#include "messaging/ControlMessage.h"
#include "messaging/InfoMessage.h"
#include "messaging/PairingMessage.h"
#include "messaging/RtcMessage.h"
#include "messaging/StatusMessage.h"
#include "messaging/model/PayloadFields.h"

QString MqttPayloadCodec::publicationText(const Message& message, const std::optional<QString>& dataText)
{
    QString text = message.toJson();
    if (dataText)
        text.replace(0, 1, QStringLiteral("{\"data\":") + *dataText + QLatin1Char(','));
    return text;
}

QByteArray MqttPayloadCodec::encode(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar unit : text) {
        const char16_t code = unit.unicode();
        bytes.append(char(code & 0xFF));
        if (code > 0xFF)
            bytes.append(char(code >> 8));
    }
    return bytes;
}

QString MqttPayloadCodec::decode(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes);
}

namespace {

// The envelope is one level; its data may nest as deep as any received record.
constexpr int kMaxBrackets = PayloadFields::kMaxNesting + 1;

// The received bytes, one character each, as the UTF-8 text the JSON reader takes, in one pass:
// - the byte-wise encoding turns a character such as U+0158 into "X" followed by the raw byte 0x01,
//   which a strict JSON reader refuses inside a string; such bytes are escaped, so the text reads
//   back as the characters that were sent;
// - brackets are counted outside strings, so a publication nested deeper than any record is refused
//   before the reader builds it (copying such a value recurses once per level).
std::string readableText(const QByteArray& bytes)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(size_t(bytes.size()) + 16);
    bool inString = false;
    bool afterBackslash = false;
    int depth = 0;
    // Bytes that stay as they are are copied in runs.
    const char* run = bytes.constData();
    const char* const end = run + bytes.size();
    for (const char* at = run; at != end; ++at) {
        const auto c = static_cast<unsigned char>(*at);
        if (c >= 0x80) {
            text.append(run, at);
            run = at + 1;
            const char utf8[] = {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
            text.append(utf8, 2);
            afterBackslash = false;
            continue;
        }
        if (inString && !afterBackslash && c < 0x20) {
            text.append(run, at);
            run = at + 1;
            const char escaped[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
            text.append(escaped, 6);
            continue;
        }
        if (afterBackslash) {
            afterBackslash = false;
        } else if (inString) {
            if (c == '\\')
                afterBackslash = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > kMaxBrackets)
                PayloadFields::unreadable("MQTT payload",
                    QStringLiteral("nested deeper than %1 levels").arg(PayloadFields::kMaxNesting));
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    text.append(run, end);
    return text;
}

} // namespace

MqttPayloadCodec::Decoded MqttPayloadCodec::decodePublication(const QByteArray& bytes)
{
    Decoded decoded;
    auto map = PayloadFields::parseText(readableText(bytes), "MQTT payload");
    PayloadFields::requireObject(map, "MQTT payload");
    decoded.message = Message::fromMap(map);
    const auto data = map.find("data");
    if (data != map.end() && !data->is_null())
        decoded.data = std::move(*data);
    return decoded;
}

std::shared_ptr<const BaseMessage> MqttPayloadCodec::received(const Message& message,
                                                              std::optional<nlohmann::ordered_json> data)
{
    switch (requireWireName<CoreMessageType>(message.type)) {
    case CoreMessageType::rtc:
        return RtcMessage::received(message, std::move(data));
    case CoreMessageType::status:
        return StatusMessage::received(message, std::move(data));
    case CoreMessageType::control:
        return ControlMessage::received(message, std::move(data));
    case CoreMessageType::info:
        return InfoMessage::received(message, std::move(data));
    case CoreMessageType::pairing:
        return PairingMessage::received(message, std::move(data));
    }
    return nullptr;
}
