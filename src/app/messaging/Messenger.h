#pragma once

#include "messaging/BrokerConnectionState.h"
#include "messaging/BrokerFactory.h"
#include "messaging/CoreMessageType.h"
#include "messaging/MqttProvider.h"
#include "messaging/MqttSettings.h"
#include "messaging/WeakMesengerSubscriberHolder.h"
#include "messaging/brokers/MessageBroker.h"

#include <QList>
#include <QSet>
#include <QObject>

#include <map>
#include <set>
#include <memory>
#include <optional>

// What one component (device discovery, a watched subject's session, a pairing run) subscribes and
// publishes through: one broker per message type, subscribers per type, and the shared connection.
// Received publications are routed by type to the broker whose own topics they came on, then to
// that type's subscribers in the order they subscribed.
class Messenger : public QObject {
    Q_OBJECT
public:
    using Callback = WeakMesengerSubscriberHolder::Callback;

    Messenger(std::shared_ptr<MqttProvider> provider, BrokerFactory factory);
    ~Messenger() override;

    // Hands the settings to the shared connection (keeping it when they are the same) and builds the
    // brokers: with a subject and role for a watched subject, without for discovery and pairing.
    static std::shared_ptr<Messenger> make(const MqttSettings& settings,
                                           std::shared_ptr<MqttProvider> provider = MqttProvider::mqttProvider());

    // One entry per subscriber and type: subscribing again replaces the callback. The type's topics
    // are subscribed now when connected, otherwise as soon as the connection is up.
    void subscribe(CoreMessageType type, QObject* subscriber, Callback callback);
    void unsubscribe(CoreMessageType type, QObject* subscriber);
    void unsubscribeFromAll();

    // Dropped with a warning when the connection is not up; nothing is queued. True when the
    // connection took the message.
    bool publish(const BaseMessage& message);
    // To one device: the send topic followed by "/" + peerId.
    bool publishPeerMessage(const BaseMessage& message, const QString& peerId);

    BrokerConnectionState connectionState() const { return m_state; }
    const BrokerFactory& factory() const { return m_factory; }
    const MessageBroker* broker(CoreMessageType type) const;

    // Called by the connection for every publication it receives, whoever subscribed its topic; the
    // message is shared read-only with every Messenger and subscriber.
    void messageReceived(const QString& topic, const std::shared_ptr<const BaseMessage>& message);

Q_SIGNALS:
    void connectionStateChanged(BrokerConnectionState state);

private:
    bool publishOn(const QString& topic, const BaseMessage& message);
    void removeSubscriber(const QObject* identity);
    void releaseIfUnused(CoreMessageType type);

    std::shared_ptr<MqttProvider> m_provider;
    BrokerFactory m_factory;
    std::map<CoreMessageType, std::unique_ptr<MessageBroker>> m_brokers;
    // Each broker's topics, fixed with the broker: received topics are matched against them.
    std::map<CoreMessageType, QSet<QString>> m_relatedTopics;
    std::map<CoreMessageType, QList<WeakMesengerSubscriberHolder>> m_subscribers;
    // Types whose topics this Messenger has asked the connection for.
    std::set<CoreMessageType> m_requiredTypes;
    BrokerConnectionState m_state = BrokerConnectionState::disconnected;
};
