/*
 * Builds control topic names from the prefix and, for subject sessions, the subject id.
 */
#include "messaging/brokers/ControlMessageBroker.h"

#include "messaging/ControlMessage.h"

ControlMessageBroker::ControlMessageBroker(QString prefix, std::optional<QString> subjectId,
                                           std::optional<DeviceRole> role)
    : m_prefix(std::move(prefix)), m_subjectId(std::move(subjectId)), m_role(role)
{
}

QStringList ControlMessageBroker::allSubtopics() const
{
    // Only prefix-level topics are subscribed, so isRelated rejects commands sent under a subject
    // id.
    return {m_prefix + QStringLiteral("/control/callToMonitor"), m_prefix + QStringLiteral("/control/takeSnapshot")};
}

QString ControlMessageBroker::sendTopic(const Message& message) const
{
    // Example: prefix "g", subject "s", subtype "takeSnapshot" gives "g/s/control/takeSnapshot";
    // without a subject, "g/control/takeSnapshot".
    if (m_subjectId)
        return m_prefix + QLatin1Char('/') + *m_subjectId + QStringLiteral("/control/") + message.subtype;
    return m_prefix + QStringLiteral("/control/") + message.subtype;
}
