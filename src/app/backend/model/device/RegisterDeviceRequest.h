#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// Registers this installation as a device of the account; the station does not send capabilities.
struct RegisterDeviceRequest {
    QString deviceType;
    QString name;
    std::optional<QString> capabilities;

    // Decodes a parsed JSON object; a missing required key or a wrong type throws a decoding error.
    static RegisterDeviceRequest fromMap(const nlohmann::ordered_json& map);
    // The JSON object with the keys in wire order; absent optional keys are left out.
    nlohmann::ordered_json toMap() const;
    QByteArray toJson() const;
    // A readable form for logs and test failures.
    QString toString() const;

    bool operator==(const RegisterDeviceRequest&) const = default;
};
