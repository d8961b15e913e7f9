/*
 * Declares the pairing broker, whose topics depend only on the prefix.
 */
#pragma once

#include "messaging/brokers/MessageBroker.h"


// The pairing exchange on <prefix>/pairing.
class PairingMessageBroker : public MessageBroker {
public:
    // Explicit, so a plain string is never silently turned into a broker.
    explicit PairingMessageBroker(QString prefix);

    CoreMessageType type() const override { return CoreMessageType::pairing; }
    QStringList allSubtopics() const override;
    QString sendTopic(const Message& message) const override;

private:
    QString m_prefix;
};
