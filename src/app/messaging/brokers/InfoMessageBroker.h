/*
 * Declares the discovery broker, which needs only the topic prefix.
 */
#pragma once

#include "messaging/brokers/MessageBroker.h"


// Device discovery on <prefix>/deviceDiscovery.
class InfoMessageBroker : public MessageBroker {
public:
    // Explicit, so a bare string never converts to a broker by accident.
    explicit InfoMessageBroker(QString prefix);

    CoreMessageType type() const override { return CoreMessageType::info; }
    QStringList allSubtopics() const override;
    QString sendTopic(const Message& message) const override;

private:
    QString m_prefix;
};
