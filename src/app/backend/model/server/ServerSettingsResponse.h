#pragma once

#include "backend/model/server/Server.h"

#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// The backend's server settings for the account: the broker and the STUN and TURN servers.
struct ServerSettingsResponse {
    std::optional<Server> mqttServer;
    std::optional<QList<Server>> mqttServers;
    std::optional<QList<Server>> stunServers;
    std::optional<QList<Server>> turnServers;

    static ServerSettingsResponse fromMap(const nlohmann::ordered_json& map);
    nlohmann::ordered_json toMap() const;

    // For logs; server passwords are masked.
    QString toString() const;

    bool operator==(const ServerSettingsResponse&) const = default;
};
