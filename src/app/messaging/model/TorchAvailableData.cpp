/*
 * Converts the light-availability record between JSON and the struct. fromMap reads the required
 * boolean "available" key and toMap writes it back, with toJson and toString built on that map.
 */
#include "messaging/model/TorchAvailableData.h"

#include "messaging/model/PayloadFields.h"

namespace {
constexpr const char* kTorchAvailableDataRecord = "TorchAvailableData";
}

TorchAvailableData TorchAvailableData::fromMap(const nlohmann::ordered_json& map)
{
    PayloadFields::requireObject(map, kTorchAvailableDataRecord);
    TorchAvailableData record;
    record.available = PayloadFields::asBool(PayloadFields::required(map, kTorchAvailableDataRecord, "available"), kTorchAvailableDataRecord, "available");
    return record;
}

TorchAvailableData TorchAvailableData::fromJson(const QString& text)
{
    return fromMap(PayloadFields::parse(text, kTorchAvailableDataRecord));
}

nlohmann::ordered_json TorchAvailableData::toMap() const
{
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    // The flag is written even when false, so every record sent carries the key that fromMap
    // requires.
    map["available"] = available;
    return map;
}

QString TorchAvailableData::toJson() const
{
    return PayloadFields::compact(toMap());
}

QString TorchAvailableData::toString() const
{
    return QString::fromLatin1(kTorchAvailableDataRecord) + toJson();
}
