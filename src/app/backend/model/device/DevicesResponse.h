#pragma once

#include "backend/model/device/DeviceResponse.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

// The devices of the account's group.
struct DevicesResponse {
    QList<DeviceResponse> devices;

    // Decodes a parsed JSON object; a missing required key or a wrong type throws a decoding error.
    static DevicesResponse fromMap(const nlohmann::ordered_json& map);
    // The JSON object with the keys in wire order; absent optional keys are left out.
    nlohmann::ordered_json toMap() const;
    QByteArray toJson() const;
    // A readable form for logs and test failures.
    QString toString() const;

    bool operator==(const DevicesResponse&) const = default;
};
