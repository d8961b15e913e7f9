/*
 * Subscribes, publishes and recognises the single pairing topic under the prefix.
 */
#include "messaging/brokers/PairingMessageBroker.h"

#include "messaging/PairingMessage.h"

PairingMessageBroker::PairingMessageBroker(QString prefix) : m_prefix(std::move(prefix)) {}

QStringList PairingMessageBroker::allSubtopics() const
{
    return {m_prefix + QStringLiteral("/pairing")};
}

// The message is ignored; every pairing message goes to one topic.
QString PairingMessageBroker::sendTopic(const Message&) const
{
    return m_prefix + QStringLiteral("/pairing");
}
