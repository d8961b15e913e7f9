#pragma once

#include "messaging/BaseMessage.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

// A subscriber of a Messenger, held without keeping it alive; recognised by identity.
struct WeakMesengerSubscriberHolder {
    using Callback = std::function<void(const std::shared_ptr<const BaseMessage>&)>;

    QPointer<QObject> subscriber;
    // Identity only, never dereferenced: lets a destroyed subscriber's entries be found.
    const QObject* identity = nullptr;
    Callback callback;

    // Calls back only while the subscriber lives.
    void action(const std::shared_ptr<const BaseMessage>& message) const
    {
        if (subscriber)
            callback(message);
    }
};
