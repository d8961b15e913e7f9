/*
 * Converts the camera-switch command between JSON and the struct. Its one required key,
 * "deviceCameraOrientation", is read as text in fromMap and written back under the same name by
 * toMap, and toJson and toString both derive from toMap.
 */
#include "messaging/model/SwapCameraControlData.h"

#include "messaging/model/PayloadFields.h"

namespace {
constexpr const char* kSwapCameraControlDataRecord = "SwapCameraControlData";
}

SwapCameraControlData SwapCameraControlData::fromMap(const nlohmann::ordered_json& map)
{
    PayloadFields::requireObject(map, kSwapCameraControlDataRecord);
    SwapCameraControlData record;
    // The orientation is kept as the received text, with no check against a fixed set, so any
    // string passes through to the caller.
    record.deviceCameraOrientation = PayloadFields::asText(PayloadFields::required(map, kSwapCameraControlDataRecord, "deviceCameraOrientation"), kSwapCameraControlDataRecord, "deviceCameraOrientation");
    return record;
}

SwapCameraControlData SwapCameraControlData::fromJson(const QString& text)
{
    return fromMap(PayloadFields::parse(text, kSwapCameraControlDataRecord));
}

nlohmann::ordered_json SwapCameraControlData::toMap() const
{
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    map["deviceCameraOrientation"] = PayloadFields::textValue(deviceCameraOrientation);
    return map;
}

QString SwapCameraControlData::toJson() const
{
    return PayloadFields::compact(toMap());
}

QString SwapCameraControlData::toString() const
{
    return QString::fromLatin1(kSwapCameraControlDataRecord) + toJson();
}
