/*
 * Subscribes, publishes and recognises the one discovery topic under the prefix.
 */
#include "messaging/brokers/InfoMessageBroker.h"

#include "messaging/InfoMessage.h"

InfoMessageBroker::InfoMessageBroker(QString prefix) : m_prefix(std::move(prefix)) {}

QStringList InfoMessageBroker::allSubtopics() const
{
    return {m_prefix + QStringLiteral("/deviceDiscovery")};
}

// The message is ignored: every discovery message shares that topic.
QString InfoMessageBroker::sendTopic(const Message&) const
{
    return m_prefix + QStringLiteral("/deviceDiscovery");
}
