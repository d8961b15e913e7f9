#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

// Subscribes the push token to one subject's clip notifications.
struct SubscribeNotificationsRequest {
    QString fcmToken;
    QString subjectUUID;

    // Decodes a parsed JSON object; a missing required key or a wrong type throws a decoding error.
    static SubscribeNotificationsRequest fromMap(const nlohmann::ordered_json& map);
    // The JSON object with the keys in wire order; absent optional keys are left out.
    nlohmann::ordered_json toMap() const;
    QByteArray toJson() const;
    // A readable form for logs and test failures, credentials masked.
    QString toString() const;

    bool operator==(const SubscribeNotificationsRequest&) const = default;
};
