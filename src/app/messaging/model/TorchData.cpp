/*
 * Converts the light record between JSON and the struct; fromMap reads its required "value" as an
 * int and toMap writes it back unchanged.
 */
#include "messaging/model/TorchData.h"

#include "messaging/model/PayloadFields.h"

namespace {
constexpr const char* kTorchDataRecord = "TorchData";
}

TorchData TorchData::fromMap(const nlohmann::ordered_json& map)
{
    PayloadFields::requireObject(map, kTorchDataRecord);
    TorchData record;
    record.value = PayloadFields::asInt(PayloadFields::required(map, kTorchDataRecord, "value"), kTorchDataRecord, "value");
    return record;
}

TorchData TorchData::fromJson(const QString& text)
{
    return fromMap(PayloadFields::parse(text, kTorchDataRecord));
}

nlohmann::ordered_json TorchData::toMap() const
{
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    // Written as a JSON number even at its default of 0, so fromMap's required read finds the key
    // after a write and a read.
    map["value"] = value;
    return map;
}

QString TorchData::toJson() const
{
    return PayloadFields::compact(toMap());
}

QString TorchData::toString() const
{
    return QString::fromLatin1(kTorchDataRecord) + toJson();
}
