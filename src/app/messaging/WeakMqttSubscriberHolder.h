#pragma once

#include "messaging/BaseMessage.h"

#include <QPointer>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

class Messenger;

// A Messenger the connection delivers to, without keeping it alive.
struct WeakMqttSubscriberHolder {
    using Callback = std::function<void(const QString& topic, const std::shared_ptr<const BaseMessage>& message)>;

    QPointer<Messenger> messenger;
    Callback callback;
};
