#pragma once

#include <nlohmann/json.hpp>

#include <QString>

// The "ServerSettingsResponse" the backend hands out: the broker and the STUN and TURN servers.
// Settings are normalised to the record's key order, and entries missing a required key are refused.
class ServerSettings {
public:
    // Broker on localhost:8883 for user "wimsy" (no password: the station then uses its own default).
    ServerSettings();

    // Reads a JSON file; false with the reason in error.
    bool load(const QString& path, QString* error);
    // Replaces the settings; throws ApiError (400) when the record is not valid.
    void replace(const nlohmann::json& settings);
    const nlohmann::ordered_json& value() const { return m_value; }

private:
    static nlohmann::ordered_json normalize(const nlohmann::json& settings);

    nlohmann::ordered_json m_value;
};
