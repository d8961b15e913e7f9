#pragma once

#include "messaging/brokers/MessageBroker.h"
#include "messaging/model/DeviceRole.h"

// Commands: a subject session's go to <prefix>/<subject id>/control/<subtype>; the call-to-monitor
// request and snapshots travel on <prefix>/control/<subtype>.
class ControlMessageBroker : public MessageBroker {
public:
    ControlMessageBroker(QString prefix, std::optional<QString> subjectId, std::optional<DeviceRole> role);

    CoreMessageType type() const override { return CoreMessageType::control; }
    QStringList allSubtopics() const override;
    QString sendTopic(const Message& message) const override;

private:
    QString m_prefix;
    std::optional<QString> m_subjectId;
    std::optional<DeviceRole> m_role;
};
