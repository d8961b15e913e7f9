#pragma once

#include "messaging/Message.h"

#include <QPointer>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

class Messenger;

// A Messenger the connection delivers to, without keeping it alive.
struct WeakMqttSubscriberHolder {
    using Callback =
        std::function<void(const QString& topic, const Message& message, const std::optional<nlohmann::ordered_json>& data)>;

    QPointer<Messenger> messenger;
    Callback callback;
};
