#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// One server entry of the backend's server settings: the broker, a STUN or a TURN server.
struct Server {
    QString hostname;
    std::optional<QString> password;
    int port = 0;
    std::optional<int> sslPort;
    QString user;
    std::optional<QString> wssPath;
    std::optional<int> wssPort;

    static Server fromMap(const nlohmann::ordered_json& map);
    nlohmann::ordered_json toMap() const;

    // For logs: the password is never shown, only whether there is one.
    QString toString() const;

    bool operator==(const Server&) const = default;
};
