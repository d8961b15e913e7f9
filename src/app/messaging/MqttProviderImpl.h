#pragma once

#include "messaging/MqttProvider.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QNetworkInformation>
#include <QSet>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

class MqttEventBridge;

// The broker connection on the Paho asynchronous client, over TLS with the host name verified.
//
// Paho calls back on its own thread; every callback is posted through one event bridge to the UI
// loop and tagged with the generation of the client that raised it, so events of a replaced client
// never reach the current connection's state. Nothing here waits on a Paho token.
//
// A connect makes up to three attempts of 2 s each. A connection that drops without being asked to
// is brought back in series of three attempts, 2 s apart between series, until it is up; the session
// is clean, so every topic a Messenger still needs is subscribed again on each new connection.
// The client library reports a refused, timed-out or rejected (certificate, credentials) attempt
// alike, so each counts as one failed attempt.
class MqttProviderImpl : public MqttProvider {
    Q_OBJECT
public:
    explicit MqttProviderImpl(QObject* parent = nullptr);
    ~MqttProviderImpl() override;

    // The provider of the running program: also follows the platform's network connectivity.
    static std::shared_ptr<MqttProviderImpl> make();

    void set(const MqttSettings& settings) override;
    void connect() override;
    void disconnect() override;
    void publish(const QString& topic, const Message& message, const std::optional<QString>& dataText) override;
    void addObserver(Messenger* messenger, WeakMqttSubscriberHolder::Callback callback) override;
    std::optional<BrokerConnectionState> connectionState() const override { return m_state; }
    QString getClientId() const override;
    QStringList subscribedTopics() const override { return m_subscribedTopics; }
    void requireTopics(const QStringList& topics) override;
    void releaseTopics(const QStringList& topics) override;

    // The connectivity rule: a usable network brings a disconnected client back, losing every
    // usable network closes a connected one. Anything in between (connecting) is left alone.
    void onNetworkChanged(bool usable);
    static bool isUsableNetwork(QNetworkInformation::Reachability reachability,
                                QNetworkInformation::TransportMedium medium);

    // Handles one received publication (the client's thread has already handed it over).
    void deliver(const QString& topic, const QByteArray& payload);

    // The client's callbacks, on the UI loop.
    void onConnected();
    void onDisconnected(bool solicited);
    void onSubscribed(const QString& topic);
    void onUnsubscribed(const QString& topic);
    void onSubscribeFail(const QString& topic);
    void onAutoReconnect();
    void onAutoReconnected();
    void onFailedConnectionAttempt(int attempt);

private:
    struct Client;
    enum class ClientStatus { disconnected, connecting, connected, disconnecting, faulted };
    enum class Series { none, connect, reconnect };

    static QString clientStatusName(ClientStatus status);

    void setupMqtt();
    void retireClient();
    void startAttempt();
    void attemptSucceeded(quint64 generation);
    void attemptFailed(quint64 generation, const QString& reason);
    void connectionLost(quint64 generation, const QString& cause);
    void solicitedDisconnectDone(quint64 generation);
    void startListening();
    void clientDisconnect();
    void subscribeOnClient(const QString& topic);
    void unsubscribeOnClient(const QString& topic);
    void resubscribeNeededTopics();
    void connectionEnded();
    void publishState(BrokerConnectionState state);
    bool isCurrent(quint64 generation) const;

    std::shared_ptr<MqttEventBridge> m_bridge;
    std::unique_ptr<Client> m_client;
    // Replaced clients, kept until the provider goes so that a late callback never meets a freed
    // listener.
    std::vector<std::unique_ptr<Client>> m_retired;
    quint64 m_generation = 0;
    std::optional<MqttSettings> m_settings;
    QList<WeakMqttSubscriberHolder> m_observers;
    QStringList m_subscribedTopics;
    QSet<QString> m_pendingSubscriptions;
    // How many Messengers need each topic, and the order in which topics were first needed.
    QHash<QString, int> m_topicNeeds;
    QStringList m_neededTopics;
    std::optional<BrokerConnectionState> m_state;

    Series m_series = Series::none;
    int m_attempt = 0;
    QTimer m_seriesPause;
};
