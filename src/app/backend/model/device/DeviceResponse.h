#pragma once

#include "backend/model/device/PlatformResponseDto.h"
#include "backend/model/monitoring/Capabilities.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// A device of the account. "capabilities" is the JSON text of a camera unit's capabilities.
struct DeviceResponse {
    QString uuid;
    QString deviceType;
    QString name;
    std::optional<PlatformResponseDto> platformResponseDTO;
    std::optional<QString> capabilities;

    // Decodes a parsed JSON object; a missing required key or a wrong type throws a decoding error.
    static DeviceResponse fromMap(const nlohmann::ordered_json& map);
    // The JSON object with the keys in wire order; absent optional keys are left out.
    nlohmann::ordered_json toMap() const;
    QByteArray toJson() const;
    // The camera unit's capabilities; an absent text gives no cameras, no codecs and every flag false.
    Capabilities capabilitiesObject() const;
    // A readable form for logs and test failures.
    QString toString() const;

    bool operator==(const DeviceResponse&) const = default;
};
