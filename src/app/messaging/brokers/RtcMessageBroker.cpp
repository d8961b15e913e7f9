/*
 * Builds signalling topics; received messages count only on the topic ending in this device's id.
 */
#include "messaging/brokers/RtcMessageBroker.h"

#include "messaging/RtcMessage.h"

RtcMessageBroker::RtcMessageBroker(QString prefix, QString deviceId)
    : m_prefix(std::move(prefix)), m_deviceId(std::move(deviceId))
{
}

QStringList RtcMessageBroker::allSubtopics() const
{
    // Example: prefix "g", device "d1" gives "g/rtc/d1".
    return {m_prefix + QStringLiteral("/rtc/") + m_deviceId};
}

QString RtcMessageBroker::sendTopic(const Message&) const
{
    return m_prefix + QStringLiteral("/rtc");
}
