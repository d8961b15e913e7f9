#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

// The platform a device registered with, and that platform's API key.
struct PlatformResponseDto {
    QString name;
    QString apiKey;

    // Decodes a parsed JSON object; a missing required key or a wrong type throws a decoding error.
    static PlatformResponseDto fromMap(const nlohmann::ordered_json& map);
    // The JSON object with the keys in wire order; absent optional keys are left out.
    nlohmann::ordered_json toMap() const;
    QByteArray toJson() const;
    // A readable form for logs and test failures, credentials masked.
    QString toString() const;

    bool operator==(const PlatformResponseDto&) const = default;
};
