#include "messaging/brokers/InfoMessageBroker.h"

#include "messaging/InfoMessage.h"

InfoMessageBroker::InfoMessageBroker(QString prefix) : m_prefix(std::move(prefix)) {}

QStringList InfoMessageBroker::allSubtopics() const
{
    return {m_prefix + QStringLiteral("/deviceDiscovery")};
}

QString InfoMessageBroker::sendTopic(const Message&) const
{
    return m_prefix + QStringLiteral("/deviceDiscovery");
}

std::shared_ptr<const BaseMessage> InfoMessageBroker::parseMessage(const Message& message,
                                                                   const std::optional<nlohmann::ordered_json>& data) const
{
    return InfoMessage::received(message, data);
}
