#pragma once

#include "messaging/CoreMessageType.h"
#include "messaging/brokers/MessageBroker.h"
#include "messaging/model/DeviceRole.h"

#include <QString>

#include <memory>
#include <optional>

// What the brokers of one Messenger are built from. Discovery and pairing have no subject; a
// watched subject's session has its subject and the role "master".
struct BrokerFactory {
    QString appName = QStringLiteral("wimsy3");
    QString groupId;
    std::optional<QString> subjectId;
    std::optional<DeviceRole> role;
    QString deviceId;

    static BrokerFactory make(const QString& groupId, const QString& deviceId);
    static BrokerFactory makeSubject(const QString& groupId, const QString& subjectId, const QString& deviceId);

    // appName "/" groupId: the root of every topic of the account.
    QString getGroupPrefix() const;
    // No status broker without a subject.
    std::unique_ptr<MessageBroker> createBroker(CoreMessageType type) const;
};
