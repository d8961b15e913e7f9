#pragma once

#include "messaging/BrokerConnectionState.h"
#include "messaging/Message.h"
#include "messaging/MqttSettings.h"
#include "messaging/WeakMqttSubscriberHolder.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class Messenger;

// The one connection of the station to the account's MQTT broker, shared by every Messenger. It
// turns envelopes into publications and back, and fans received envelopes out to the Messengers;
// topics mean nothing to it beyond the subscriptions the Messengers ask for.
class MqttProvider : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~MqttProvider() override = default;

    // The shared provider, created on first use (UI thread only) and kept in the service registry.
    static std::shared_ptr<MqttProvider> mqttProvider();

    // Adopts the settings and (re)connects, unless the same settings are already in use.
    virtual void set(const MqttSettings& settings) = 0;
    virtual void connect() = 0;
    virtual void disconnect() = 0;
    // Sends one publication; throws MqttDisconnectedException when the client refuses it.
    virtual void publish(const QString& topic, const Message& message, const std::optional<QString>& dataText) = 0;
    virtual void addObserver(Messenger* messenger, WeakMqttSubscriberHolder::Callback callback) = 0;

    // No value until the first state: readers take that as disconnected.
    virtual std::optional<BrokerConnectionState> connectionState() const = 0;
    virtual QString getClientId() const = 0;
    // Topics whose subscription the broker has confirmed on the current connection.
    virtual QStringList subscribedTopics() const = 0;

    // Messengers declare the topics they need; a topic stays subscribed while any Messenger needs it
    // and is subscribed again on every new connection.
    virtual void requireTopics(const QStringList& topics) = 0;
    virtual void releaseTopics(const QStringList& topics) = 0;

Q_SIGNALS:
    // Every state the connection publishes, repeated values included.
    void connectionStateChanged(BrokerConnectionState state);
};
