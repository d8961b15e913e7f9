/*
 * Lays out one subject's status topics, one per status subtype name, under the prefix and subject
 * id.
 */
#include "messaging/brokers/StatusMessageBroker.h"

#include "messaging/StatusMessage.h"

StatusMessageBroker::StatusMessageBroker(QString prefix, QString subjectId)
    : m_prefix(std::move(prefix)), m_subjectId(std::move(subjectId))
{
}

QStringList StatusMessageBroker::allSubtopics() const
{
    QStringList topics;
    // Walking the WireNames table subscribes each new subtype automatically; prefix "g", subject
    // "s" and subtype name n give "g/s/status/n".
    for (const char* subtype : WireNames<StatusMessageSubtype>::names)
        topics.append(m_prefix + QLatin1Char('/') + m_subjectId + QStringLiteral("/status/") + QLatin1String(subtype));
    return topics;
}

QString StatusMessageBroker::sendTopic(const Message& message) const
{
    return m_prefix + QLatin1Char('/') + m_subjectId + QStringLiteral("/status/") + message.subtype;
}
