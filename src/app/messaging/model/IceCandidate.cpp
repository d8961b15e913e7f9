/*
 * Converts ICE candidates between JSON and the struct. Single candidates go through fromMap and
 * toMap; lists go through listFromMap and listToJson, which call those methods for each item.
 */
#include "messaging/model/IceCandidate.h"

#include "messaging/model/PayloadFields.h"

namespace {
constexpr const char* kIceCandidateRecord = "IceCandidate";
}

IceCandidate IceCandidate::fromMap(const nlohmann::ordered_json& map)
{
    PayloadFields::requireObject(map, kIceCandidateRecord);
    IceCandidate record;
    record.sdp = PayloadFields::asText(PayloadFields::required(map, kIceCandidateRecord, "sdp"), kIceCandidateRecord, "sdp");
    // Must be a whole number within int range: 0 and -1 pass, while 1.0 or a text fails.
    record.sdpMLineIndex = PayloadFields::asInt(PayloadFields::required(map, kIceCandidateRecord, "sdpMLineIndex"), kIceCandidateRecord, "sdpMLineIndex");
    // An absent or null sdpMid or serverUrl stays unset, and toMap leaves it out again.
    if (const auto* value = PayloadFields::optional(map, kIceCandidateRecord, "sdpMid"))
        record.sdpMid = PayloadFields::asText(*value, kIceCandidateRecord, "sdpMid");
    if (const auto* value = PayloadFields::optional(map, kIceCandidateRecord, "serverUrl"))
        record.serverUrl = PayloadFields::asText(*value, kIceCandidateRecord, "serverUrl");
    return record;
}

IceCandidate IceCandidate::fromJson(const QString& text)
{
    return fromMap(PayloadFields::parse(text, kIceCandidateRecord));
}

nlohmann::ordered_json IceCandidate::toMap() const
{
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    map["sdp"] = PayloadFields::textValue(sdp);
    map["sdpMLineIndex"] = sdpMLineIndex;
    if (sdpMid)
        map["sdpMid"] = PayloadFields::textValue(*sdpMid);
    if (serverUrl)
        map["serverUrl"] = PayloadFields::textValue(*serverUrl);
    return map;
}

QString IceCandidate::toJson() const
{
    return PayloadFields::compact(toMap());
}

QString IceCandidate::toString() const
{
    return QString::fromLatin1(kIceCandidateRecord) + toJson();
}

// Takes an already parsed value. One unreadable item throws for the whole list, and an empty array
// gives an empty list.
QList<IceCandidate> IceCandidate::listFromMap(const nlohmann::ordered_json& list)
{
    // unreadable never returns, so the loop below runs only on an array.
    if (!list.is_array())
        PayloadFields::unreadable(kIceCandidateRecord, QStringLiteral("candidates are not a list"));
    QList<IceCandidate> candidates;
    for (const auto& item : list)
        candidates.append(fromMap(item));
    return candidates;
}

// An empty list is written as []. Each candidate keeps its key order: sdp, sdpMLineIndex, sdpMid,
// serverUrl.
QString IceCandidate::listToJson(const QList<IceCandidate>& candidates)
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const IceCandidate& candidate : candidates)
        list.push_back(candidate.toMap());
    return PayloadFields::compact(list);
}
