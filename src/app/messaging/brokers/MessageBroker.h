#pragma once

#include "messaging/BaseMessage.h"
#include "messaging/CoreMessageType.h"
#include "messaging/Message.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

// The topics of one message type in one Messenger: which to subscribe, where to publish, which
// received topics belong to it.
class MessageBroker {
public:
    virtual ~MessageBroker() = default;

    virtual CoreMessageType type() const = 0;
    virtual QStringList allSubtopics() const = 0;
    virtual QString sendTopic(const Message& message) const = 0;
    // Only this broker's own topics: every Messenger sees every publication of the shared
    // connection, and a session must not take another subject's status or another device's
    // signalling.
    virtual bool isRelated(const QString& topic) const { return allSubtopics().contains(topic); }
};
