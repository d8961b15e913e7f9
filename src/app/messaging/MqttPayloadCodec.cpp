#include "messaging/MqttPayloadCodec.h"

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

// The byte-wise encoding turns a character such as U+0158 into "X" followed by the raw byte 0x01,
// which a strict JSON reader refuses inside a string. Such bytes are escaped before parsing, so the
// text reads back as the characters that were sent.
QString escapeControlCharactersInStrings(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    bool inString = false;
    bool afterBackslash = false;
    for (const QChar c : text) {
        if (inString && !afterBackslash && c.unicode() < 0x20) {
            escaped += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
            continue;
        }
        escaped += c;
        if (afterBackslash)
            afterBackslash = false;
        else if (inString && c == QLatin1Char('\\'))
            afterBackslash = true;
        else if (c == QLatin1Char('"'))
            inString = !inString;
    }
    return escaped;
}

} // namespace

MqttPayloadCodec::Decoded MqttPayloadCodec::decodePublication(const QByteArray& bytes)
{
    Decoded decoded;
    decoded.text = decode(bytes);
    const auto map = PayloadFields::parse(escapeControlCharactersInStrings(decoded.text), "MQTT payload");
    PayloadFields::requireObject(map, "MQTT payload");
    decoded.message = Message::fromMap(map);
    const auto data = map.find("data");
    if (data != map.end() && !data->is_null())
        decoded.data = *data;
    return decoded;
}
