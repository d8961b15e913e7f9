#pragma once

#include "messaging/brokers/MessageBroker.h"


// Signalling: received on <prefix>/rtc/<own device id>, sent to <prefix>/rtc/<peer id>.
class RtcMessageBroker : public MessageBroker {
public:
    RtcMessageBroker(QString prefix, QString deviceId);

    CoreMessageType type() const override { return CoreMessageType::rtc; }
    QStringList allSubtopics() const override;
    QString sendTopic(const Message& message) const override;

private:
    QString m_prefix;
    QString m_deviceId;
};
