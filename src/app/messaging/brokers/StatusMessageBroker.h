#pragma once

#include "messaging/brokers/MessageBroker.h"


// Status reports of one subject: one topic per status subtype under <prefix>/<subject id>/status.
class StatusMessageBroker : public MessageBroker {
public:
    StatusMessageBroker(QString prefix, QString subjectId);

    CoreMessageType type() const override { return CoreMessageType::status; }
    QStringList allSubtopics() const override;
    QString sendTopic(const Message& message) const override;

private:
    QString m_prefix;
    QString m_subjectId;
};
