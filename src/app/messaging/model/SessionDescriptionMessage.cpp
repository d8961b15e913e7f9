/*
 * Converts an offer or answer of the peer connection between its JSON text and the struct.
 * fromJson parses into an object, fromMap reads the required "type" text and the optional
 * "description", and toMap writes them back; toJson and toString are built on toMap.
 */
#include "messaging/model/SessionDescriptionMessage.h"

#include "messaging/model/PayloadFields.h"

namespace {
constexpr const char* kSessionDescriptionMessageRecord = "SessionDescriptionMessage";
}

SessionDescriptionMessage SessionDescriptionMessage::fromMap(const nlohmann::ordered_json& map)
{
    PayloadFields::requireObject(map, kSessionDescriptionMessageRecord);
    SessionDescriptionMessage record;
    record.type = PayloadFields::asText(PayloadFields::required(map, kSessionDescriptionMessageRecord, "type"), kSessionDescriptionMessageRecord, "type");
    // description is set only when the key comes through. When it is absent it stays empty and
    // toMap omits it, so {"type":"offer"} reads and writes back with its one key.
    if (const auto* value = PayloadFields::optional(map, kSessionDescriptionMessageRecord, "description"))
        record.description = PayloadFields::asText(*value, kSessionDescriptionMessageRecord, "description");
    return record;
}

SessionDescriptionMessage SessionDescriptionMessage::fromJson(const QString& text)
{
    return fromMap(PayloadFields::parse(text, kSessionDescriptionMessageRecord));
}

nlohmann::ordered_json SessionDescriptionMessage::toMap() const
{
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    map["type"] = PayloadFields::textValue(type);
    if (description)
        map["description"] = PayloadFields::textValue(*description);
    return map;
}

QString SessionDescriptionMessage::toJson() const
{
    return PayloadFields::compact(toMap());
}

QString SessionDescriptionMessage::toString() const
{
    return QString::fromLatin1(kSessionDescriptionMessageRecord) + toJson();
}
