/*
 * Builds the per-type brokers of one Messenger from the group, an optional subject and role, and
 * the device id. Every broker gets the same topic prefix.
 */
#include "messaging/BrokerFactory.h"

#include "messaging/brokers/ControlMessageBroker.h"
#include "messaging/brokers/InfoMessageBroker.h"
#include "messaging/brokers/PairingMessageBroker.h"
#include "messaging/brokers/RtcMessageBroker.h"
#include "messaging/brokers/StatusMessageBroker.h"

BrokerFactory BrokerFactory::make(const QString& groupId, const QString& deviceId)
{
    BrokerFactory factory;
    factory.groupId = groupId;
    factory.deviceId = deviceId;
    return factory;
}

BrokerFactory BrokerFactory::makeSubject(const QString& groupId, const QString& subjectId, const QString& deviceId)
{
    BrokerFactory factory = make(groupId, deviceId);
    factory.subjectId = subjectId;
    // A subject session is always master; make() leaves the role empty.
    factory.role = DeviceRole::master;
    return factory;
}

QString BrokerFactory::getGroupPrefix() const
{
    // With appName "a" and groupId "g1" the prefix is "a/g1".
    return appName + QLatin1Char('/') + groupId;
}

std::unique_ptr<MessageBroker> BrokerFactory::createBroker(CoreMessageType type) const
{
    const QString prefix = getGroupPrefix();
    switch (type) {
    case CoreMessageType::rtc:
        return std::make_unique<RtcMessageBroker>(prefix, deviceId);
    case CoreMessageType::status:
        if (!subjectId)
            return nullptr;
        return std::make_unique<StatusMessageBroker>(prefix, *subjectId);
    case CoreMessageType::control:
        // Subject and role are passed as they are, empty for discovery and pairing.
        return std::make_unique<ControlMessageBroker>(prefix, subjectId, role);
    case CoreMessageType::info:
        return std::make_unique<InfoMessageBroker>(prefix);
    case CoreMessageType::pairing:
        return std::make_unique<PairingMessageBroker>(prefix);
    }
    // Only a value outside the enumerators gets here.
    return nullptr;
}
