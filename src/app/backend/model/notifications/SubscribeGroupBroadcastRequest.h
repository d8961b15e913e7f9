#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

// Subscribes (or unsubscribes) the push token to the account's broadcast topics.
struct SubscribeGroupBroadcastRequest {
    QString fcmToken;
    QStringList groupBroadcastTopics;

    // Decodes a parsed JSON object; a missing required key or a wrong type throws a decoding error.
    static SubscribeGroupBroadcastRequest fromMap(const nlohmann::ordered_json& map);
    // The JSON object with the keys in wire order; absent optional keys are left out.
    nlohmann::ordered_json toMap() const;
    QByteArray toJson() const;
    // A readable form for logs and test failures, credentials masked.
    QString toString() const;

    bool operator==(const SubscribeGroupBroadcastRequest&) const = default;
};
