/*
 * Drives one Paho asynchronous client at a time through connecting, losing, reconnecting and
 * closing, with all provider state changed on the UI loop. setupMqtt builds a Client whose
 * listeners and handlers post each Paho event through the bridge, tagged with that client's
 * generation, and isCurrent turns away events of a retired client. connect() starts a series of
 * attempts; attemptSucceeded and attemptFailed advance it, and connectionLost starts a reconnect
 * series that the pause timer restarts until it succeeds. Topic needs are counted per topic and
 * subscribed on each connection, while connectionEnded forgets the subscription state whenever a
 * connection ends. Every state change goes through publishState.
 */
#include "messaging/MqttProviderImpl.h"

#include "core/ExceptionText.h"
#include "core/exceptions/MqttDisconnectedException.h"
#include "logging/Logger.h"
#include "messaging/CoreMessageType.h"
#include "messaging/Messenger.h"
#include "messaging/MqttActionListener.h"
#include "messaging/MqttDefaultPassword.h"
#include "messaging/MqttEventBridge.h"
#include "messaging/MqttPayloadCodec.h"

#include <mqtt/async_client.h>

#include <QFileInfo>

#include <exception>

#ifndef WIMSY_DEFAULT_MQTT_PASSWORD
#define WIMSY_DEFAULT_MQTT_PASSWORD ""
#endif

namespace {

// Attempts in one series: after this many failures a connect series gives up, and a reconnect
// series pauses and then starts another.
constexpr int kAttemptsPerSeries = 3;
// Serves both as the connect timeout of each attempt and as the pause between reconnect series
// (2000 ms for the timer).
constexpr int kAttemptSeconds = 2;
constexpr int kKeepAliveSeconds = 20;
// Quality of service for both subscriptions and publications.
constexpr int kQos = 1;
// Port used when the server names no SSL port of its own.
constexpr int kDefaultSslPort = 8443;
// Where Debian keeps the system's trusted certificates, hashed for OpenSSL.
constexpr const char* kSystemCaPath = "/etc/ssl/certs";

void logMqtt(LogLevel level, const QString& text)
{
    Logger::log(level, LogType::mqtt, text);
}

// Paho's text for the token's return code, followed by the code in parentheses; a code 5 gives
// "<its text> (5)".
QString tokenFailure(const mqtt::token& token)
{
    return QStringLiteral("%1 (%2)")
        .arg(QString::fromStdString(mqtt::exception::error_str(token.get_return_code())))
        .arg(token.get_return_code());
}

// Only the first topic is read: each subscribe and unsubscribe made here names a single topic.
// Empty when the token carries no topics.
QString firstTopic(const mqtt::token& token)
{
    const auto topics = token.get_topics();
    if (!topics || topics->empty())
        return {};
    return QString::fromStdString((*topics)[0]);
}

// An envelope whose type or subtype names nothing this station knows is unreadable as a whole.

} // namespace

// One Paho client with the listeners its tokens point to. The listeners are declared first so the
// client, which may still hold tokens that point to them, goes before them.
struct MqttProviderImpl::Client {
    // Copied from m_generation when the client is built. Every posted callback carries it, so
    // isCurrent can reject events of a client that has been replaced.
    quint64 generation = 0;
    // The provider's own view of this client, changed only on the UI loop. It decides what
    // clientDisconnect, connectionLost and the network rule do.
    ClientStatus status = ClientStatus::disconnected;
    // The client library's copies of TLS options keep pointing at some strings of the object
    // they were copied from (the CA path among them), so that object lives as long as the client:
    // a retry that copies the connect options again must never read a string that is gone.
    mqtt::ssl_options ssl;
    // Built once in setupMqtt and passed to every attempt of every series of this client.
    mqtt::connect_options options;
    std::unique_ptr<MqttActionListener> connectListener;
    std::unique_ptr<MqttActionListener> disconnectListener;
    std::unique_ptr<MqttActionListener> subscribeListener;
    std::unique_ptr<MqttActionListener> unsubscribeListener;
    std::unique_ptr<MqttActionListener> publishListener;
    std::unique_ptr<mqtt::async_client> client;

    // Teardown order of the client library: no more callbacks, close the connection, then destroy.
    void shutdown()
    {
        if (!client)
            return;
        // The client library refuses to change its callbacks while a connect is in progress; the
        // provider must still be able to go then, so each step's refusal is taken as it comes.
        try {
            client->disable_callbacks();
        } catch (const std::exception&) {
            // A connect is under way: its late events are dropped by the bridge, which is detached.
        }
        try {
            // Only an open connection is closed, and the token that disconnect returns is not
            // waited on.
            if (client->is_connected())
                client->disconnect();
        } catch (const std::exception&) {
            // Already closing or closed; nothing left to close.
        }
    }
};

// The bridge is made for this provider. Every callback of every client built later goes through
// this one bridge.
MqttProviderImpl::MqttProviderImpl(QObject* parent)
    : MqttProvider(parent)
    , m_bridge(std::make_shared<MqttEventBridge>(this))
{
    m_seriesPause.setSingleShot(true);
    m_seriesPause.setInterval(kAttemptSeconds * 1000);
    // Fires once after a reconnect series has used up its attempts. It does nothing if the series
    // was called off in the meantime (by disconnect or retireClient) or if there is no client.
    QObject::connect(&m_seriesPause, &QTimer::timeout, this, [this] {
        if (m_series != Series::reconnect || !m_client)
            return;
        // A fresh series gets the full three attempts again.
        m_attempt = 0;
        startAttempt();
    });
}

MqttProviderImpl::~MqttProviderImpl()
{
    // The bridge is detached first, so events posted while the clients shut down are dropped. Then
    // the current client and every retired client are shut down.
    m_bridge->detach();
    if (m_client)
        m_client->shutdown();
    for (auto& retired : m_retired)
        retired->shutdown();
}

std::shared_ptr<MqttProviderImpl> MqttProviderImpl::make()
{
    // Both connectivity signals lead to the same rule, so a change of either reachability or
    // medium re-checks isUsableNetwork with both current values.
    auto provider = std::make_shared<MqttProviderImpl>();
    // Without a connectivity backend the rule simply never fires; the connection still works.
    if (QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        if (auto* information = QNetworkInformation::instance()) {
            // The provider is passed as the context object of both connections, so Qt removes them
            // when the provider is destroyed.
            auto* raw = provider.get();
            const auto changed = [raw, information] {
                raw->onNetworkChanged(isUsableNetwork(information->reachability(), information->transportMedium()));
            };
            QObject::connect(information, &QNetworkInformation::reachabilityChanged, raw, changed);
            QObject::connect(information, &QNetworkInformation::transportMediumChanged, raw, changed);
        }
    }
    return provider;
}

bool MqttProviderImpl::isUsableNetwork(
    QNetworkInformation::Reachability reachability, QNetworkInformation::TransportMedium medium)
{
    // Reachability is checked first: Disconnected or Unknown is never usable, whatever the medium.
    // Local, Site and Online go on to the medium check; for example, Online over Bluetooth gives
    // false and Local over WiFi gives true.
    if (reachability == QNetworkInformation::Reachability::Disconnected
        || reachability == QNetworkInformation::Reachability::Unknown)
        return false;
    switch (medium) {
    case QNetworkInformation::TransportMedium::Ethernet:
    case QNetworkInformation::TransportMedium::WiFi:
    case QNetworkInformation::TransportMedium::Cellular:
        return true;
    case QNetworkInformation::TransportMedium::Unknown:
        // Backends that cannot tell the medium still report a working network.
        return true;
    case QNetworkInformation::TransportMedium::Bluetooth:
        return false;
    }
    // Reached only for a medium value outside the listed ones.
    return false;
}

void MqttProviderImpl::onNetworkChanged(bool usable)
{
    // Does nothing before settings have produced a client.
    if (!m_client)
        return;
    // Only the two settled states react. A client that is connecting, faulted (between reconnect
    // attempts) or disconnecting is left alone, so a running reconnect series is never cut short
    // by a change of network.
    if (usable && m_client->status == ClientStatus::disconnected) {
        logMqtt(LogLevel::debug, QStringLiteral("Connection give back, connecting to MQTT server"));
        // After a connect series fails, clientDisconnect leaves the client disconnected, so a
        // network that comes back starts a new connect here.
        connect();
    } else if (!usable && m_client->status == ClientStatus::connected) {
        logMqtt(LogLevel::debug, QStringLiteral("Connection disconnecte, disconnecting from MQTT server"));
        disconnect();
    }
}

QString MqttProviderImpl::getClientId() const
{
    // Empty until set() has stored settings.
    if (!m_settings)
        return {};
    // For example, appName "app", appVersion "1.2", groupId "g" and deviceId "d" give
    // "app-f-1.2-g_d".
    return m_settings->appName + QStringLiteral("-f-") + m_settings->appVersion + QLatin1Char('-') + m_settings->groupId
        + QLatin1Char('_') + m_settings->deviceId;
}

void MqttProviderImpl::set(const MqttSettings& settings)
{
    // Identical settings keep the running connection. New settings first close the current one,
    // and then a new client is built.
    if (m_settings) {
        if (m_settings->isSame(settings))
            return;
        disconnect();
    }
    // Stored before setupMqtt runs, because setupMqtt reads the server and the client id from it.
    m_settings = settings;
    try {
        setupMqtt();
    } catch (...) {
        logMqtt(LogLevel::error, QStringLiteral("Mqtt set up failed - ") + exceptionText(std::current_exception()));
    }
}

void MqttProviderImpl::retireClient()
{
    // Shuts the current client down, moves it to m_retired, calls off any series and pending
    // pause, and forgets its subscriptions. No state is published here.
    if (!m_client)
        return;
    m_client->shutdown();
    m_retired.push_back(std::move(m_client));
    m_series = Series::none;
    m_seriesPause.stop();
    connectionEnded();
}

void MqttProviderImpl::setupMqtt()
{
    // Without a server in the settings, no client is made and any current client stays as it is.
    if (!m_settings || !m_settings->serverSettings || !m_settings->serverSettings->mqttServer)
        return;
    const Server& server = *m_settings->serverSettings->mqttServer;

    // The old client's callbacks are cut off before the new client exists, so its late
    // disconnection cannot be mistaken for the new connection's.
    retireClient();
    // Each new client gets a number that no earlier client had, so none of the old clients' events
    // can pass isCurrent.
    const quint64 generation = ++m_generation;
    auto client = std::make_unique<Client>();
    client->generation = generation;

    const QString uri
        = QStringLiteral("ssl://%1:%2").arg(server.hostname).arg(server.sslPort.value_or(kDefaultSslPort));
    client->client = std::make_unique<mqtt::async_client>(
        uri.toStdString(), getClientId().toStdString(), mqtt::create_options(MQTTVERSION_3_1_1));

    // Each callback holds its own reference to the bridge; `this` is used only inside the
    // functions posted to the UI loop.
    auto bridge = m_bridge;
    mqtt::ssl_options& ssl = client->ssl;
    ssl.set_enable_server_cert_auth(true);
    ssl.set_verify(true); // the client library checks the host name only when asked to
    const QString extraCa = qEnvironmentVariable("WIMSY_CA_FILE");
    // The extra CA file is used only when the variable names an existing file. Otherwise the
    // client library's default trust applies.
    if (!extraCa.isEmpty() && QFileInfo::exists(extraCa)) {
        // A trust store replaces the system's defaults in the client library, so name both.
        ssl.set_trust_store(extraCa.toStdString());
        ssl.ca_path(kSystemCaPath);
    }

    client->options.set_mqtt_version(MQTTVERSION_3_1_1);
    client->options.set_keep_alive_interval(kKeepAliveSeconds);
    // Each attempt times out after kAttemptSeconds, the same 2 s that separates reconnect series.
    client->options.set_connect_timeout(kAttemptSeconds);
    // A clean session is why connectionEnded forgets all subscriptions and why every new
    // connection subscribes again.
    client->options.set_clean_session(true);
    client->options.set_automatic_reconnect(false); // reconnection in series is done here
    client->options.set_user_name(server.user.toStdString());
    // A server without a password of its own uses the built-in default.
    client->options.set_password(server.password.value_or(mqttDefaultPassword()).toStdString());
    client->options.set_ssl(ssl);

    // Both the success and the failure of a connect attempt are carried over to the UI loop. The
    // generation is checked there, in attemptSucceeded and attemptFailed.
    client->connectListener = std::make_unique<MqttActionListener>(
        [bridge, generation, this](
            const mqtt::token&) { bridge->post([this, generation] { attemptSucceeded(generation); }); },
        [bridge, generation, this](const mqtt::token& token) {
            // The text is taken from the token inside the callback, and only that text is posted.
            const QString reason = tokenFailure(token);
            bridge->post([this, generation, reason] { attemptFailed(generation, reason); });
        });
    // One handler serves both the success and the failure of a requested disconnect: either way
    // the disconnection counts as done.
    const auto disconnected = [bridge, generation, this](const mqtt::token&) {
        bridge->post([this, generation] { solicitedDisconnectDone(generation); });
    };
    client->disconnectListener = std::make_unique<MqttActionListener>(disconnected, disconnected);
    client->subscribeListener = std::make_unique<MqttActionListener>(
        [bridge, generation, this](const mqtt::token& token) {
            // The topic is read on Paho's thread. Subscription answers for a retired client are
            // dropped on the UI loop by isCurrent.
            const QString topic = firstTopic(token);
            bridge->post([this, generation, topic] {
                if (isCurrent(generation))
                    onSubscribed(topic);
            });
        },
        [bridge, generation, this](const mqtt::token& token) {
            const QString topic = firstTopic(token);
            bridge->post([this, generation, topic] {
                if (isCurrent(generation))
                    onSubscribeFail(topic);
            });
        });
    // No failure handler: after a failed unsubscribe the topic stays in m_subscribedTopics until
    // connectionEnded clears it.
    client->unsubscribeListener = std::make_unique<MqttActionListener>(
        [bridge, generation, this](const mqtt::token& token) {
            const QString topic = firstTopic(token);
            bridge->post([this, generation, topic] {
                if (isCurrent(generation))
                    onUnsubscribed(topic);
            });
        },
        nullptr);
    // Only logs confirmed deliveries. It carries no generation because it touches no provider
    // state.
    client->publishListener = std::make_unique<MqttActionListener>(
        [bridge](const mqtt::token& token) {
            const auto* delivery = dynamic_cast<const mqtt::delivery_token*>(&token);
            // Tokens that are not delivery tokens, or that carry no message, are ignored.
            if (!delivery || !delivery->get_message())
                return;
            const QString topic = QString::fromStdString(delivery->get_message()->get_topic());
            const int qos = delivery->get_message()->get_qos();
            bridge->post([topic, qos] {
                logMqtt(LogLevel::verbose,
                    QStringLiteral("Published notification:: topic is ") + topic + QStringLiteral(", with Qos ")
                        + QString::number(qos));
            });
        },
        nullptr);

    // The payload and topic are copied out of Paho's message here, so the posted function holds
    // only Qt values.
    client->client->set_message_callback([bridge, generation, this](mqtt::const_message_ptr message) {
        const auto& payload = message->get_payload();
        QByteArray bytes(payload.data(), qsizetype(payload.size()));
        QString topic = QString::fromStdString(message->get_topic());
        bridge->post([this, generation, topic, bytes] {
            if (isCurrent(generation))
                deliver(topic, bytes);
        });
    });
    // A lost connection goes to connectionLost, which ignores it unless this client is current and
    // connected.
    client->client->set_connection_lost_handler([bridge, generation, this](const std::string& cause) {
        const QString text = QString::fromStdString(cause);
        bridge->post([this, generation, text] { connectionLost(generation, text); });
    });

    // Made current before connect(), which works on m_client.
    m_client = std::move(client);
    connect();
}

bool MqttProviderImpl::isCurrent(quint64 generation) const
{
    // False for any event that arrives after its client was replaced, and for every event while no
    // client exists.
    return m_client && m_client->generation == generation;
}

void MqttProviderImpl::connect()
{
    if (!m_client) {
        logMqtt(LogLevel::error, QStringLiteral("Mqtt was not set up, this should not happens"));
        return;
    }
    // A second connect while a connect or reconnect series runs does nothing, so attempts never
    // overlap.
    if (m_series != Series::none)
        return; // attempts are already running
    publishState(BrokerConnectionState::connecting);
    logMqtt(LogLevel::debug, QStringLiteral("Mosquitto client connecting...."));
    m_series = Series::connect;
    m_attempt = 0;
    startAttempt();
}

void MqttProviderImpl::startAttempt()
{
    // The attempt is counted before it is made, so m_attempt is 1 during the first attempt;
    // attemptFailed compares it with kAttemptsPerSeries.
    ++m_attempt;
    m_client->status = ClientStatus::connecting;
    try {
        m_client->client->connect(m_client->options, nullptr, *m_client->connectListener);
    } catch (const mqtt::exception& error) {
        // Refused before any network traffic (bad address, client busy): an exception of the call.
        const QString text = QString::fromUtf8(error.what());
        // A refused call ends the series at once, with no further attempts. clientDisconnect turns
        // the connecting status into disconnected and publishes disconnected. In a connect series,
        // startListening then only logs the failure, because clientDisconnect now returns at once.
        // In a reconnect series the client simply stays disconnected until connect() or the
        // network rule starts it again.
        const bool wasConnect = m_series == Series::connect;
        m_series = Series::none;
        if (wasConnect) {
            publishState(BrokerConnectionState::disconnected);
            logMqtt(LogLevel::error, QStringLiteral("Connection client exception - ") + text);
            clientDisconnect();
            startListening();
        } else {
            logMqtt(LogLevel::error, QStringLiteral("Connection client exception - ") + text);
            clientDisconnect();
        }
    }
}

void MqttProviderImpl::attemptSucceeded(quint64 generation)
{
    // The success of a retired client's attempt is ignored.
    if (!isCurrent(generation))
        return;
    if (m_series == Series::none) {
        // The connect was called off (disconnect) while the attempt was on its way: close again.
        m_client->status = ClientStatus::connected;
        clientDisconnect();
        return;
    }
    // The series is saved before it is cleared, so the outcome can still tell a first connect from
    // a reconnect.
    const Series series = m_series;
    m_series = Series::none;
    m_client->status = ClientStatus::connected;
    if (series == Series::connect) {
        // A first connect publishes connected, and startListening then only logs, because the
        // status is connected.
        onConnected();
        startListening();
    } else {
        onAutoReconnected();
    }
    // Runs after both kinds of connection: every needed topic that is neither subscribed nor
    // pending is subscribed.
    resubscribeNeededTopics();
}

void MqttProviderImpl::attemptFailed(quint64 generation, const QString& reason)
{
    // The failure of a retired client, or one that comes after the series was called off, is
    // ignored.
    if (!isCurrent(generation) || m_series == Series::none)
        return;
    logMqtt(LogLevel::debug, QStringLiteral("Connection attempt failed - ") + reason);
    // The faulted status keeps the network rule from acting on the client until the series ends.
    m_client->status = ClientStatus::faulted;
    onFailedConnectionAttempt(m_attempt);
    // For example, failures while m_attempt is 1 and 2 start attempts 2 and 3; the failure of
    // attempt 3 ends the series.
    if (m_attempt < kAttemptsPerSeries) {
        startAttempt();
        return;
    }
    // A connect series gives up: startListening logs the failure, and clientDisconnect turns
    // faulted into disconnected and publishes it. A reconnect series instead waits for the pause
    // timer, with the status still faulted.
    if (m_series == Series::connect) {
        m_series = Series::none;
        startListening();
    } else {
        m_seriesPause.start();
    }
}

void MqttProviderImpl::startListening()
{
    // Called when a connect series ends. With any status but connected, it closes the client
    // through clientDisconnect.
    if (m_client->status == ClientStatus::connected) {
        logMqtt(LogLevel::debug, QStringLiteral("Mosquitto client connected"));
        return;
    }
    logMqtt(LogLevel::error,
        QStringLiteral("ERROR Mosquitto client connection failed - disconnecting, status is ")
            + clientStatusName(m_client->status));
    clientDisconnect();
}

void MqttProviderImpl::connectionLost(quint64 generation, const QString& cause)
{
    // Only a loss of the current, connected client counts. A loss reported while connecting,
    // disconnecting or after retirement is ignored.
    if (!isCurrent(generation) || m_client->status != ClientStatus::connected)
        return;
    logMqtt(LogLevel::debug, QStringLiteral("Connection lost - ") + cause);
    m_client->status = ClientStatus::disconnected;
    // The order is: subscriptions are forgotten, disconnected is published, then connecting is
    // published, and then the first reconnect attempt starts.
    connectionEnded();
    onDisconnected(false);
    onAutoReconnect();
    m_series = Series::reconnect;
    // Reset to 0 so that startAttempt makes this attempt number 1.
    m_attempt = 0;
    startAttempt();
}

void MqttProviderImpl::clientDisconnect()
{
    if (!m_client)
        return;
    // Only a connected client sends a disconnect and waits for solicitedDisconnectDone. A client
    // that is connecting or faulted, or a connected one whose disconnect call throws, is marked
    // disconnected at once and disconnected is published. A client already disconnected or
    // disconnecting is left alone.
    switch (m_client->status) {
    case ClientStatus::disconnected:
    case ClientStatus::disconnecting:
        return;
    case ClientStatus::connected:
        m_client->status = ClientStatus::disconnecting;
        try {
            m_client->client->disconnect(0, nullptr, *m_client->disconnectListener);
            return;
        } catch (const mqtt::exception&) {
            // Already gone underneath us: report it as done.
        }
        break;
    case ClientStatus::connecting:
    case ClientStatus::faulted:
        break;
    }
    m_client->status = ClientStatus::disconnected;
    connectionEnded();
    onDisconnected(true);
}

void MqttProviderImpl::solicitedDisconnectDone(quint64 generation)
{
    // Accepts only the answer to the disconnect that clientDisconnect sent, so the status must
    // still be disconnecting.
    if (!isCurrent(generation) || m_client->status != ClientStatus::disconnecting)
        return;
    m_client->status = ClientStatus::disconnected;
    connectionEnded();
    onDisconnected(true);
}

void MqttProviderImpl::disconnect()
{
    // Disconnecting is published even when nothing is open, followed at once by disconnected.
    publishState(BrokerConnectionState::disconnecting);
    // Once the series is called off, a still-running attempt that succeeds is closed again in
    // attemptSucceeded, and one that fails is ignored.
    m_series = Series::none;
    m_seriesPause.stop();
    if (!m_client || m_client->status == ClientStatus::disconnected) {
        // Nothing open: the client is already where it was asked to go.
        publishState(BrokerConnectionState::disconnected);
        return;
    }
    clientDisconnect();
}

void MqttProviderImpl::connectionEnded()
{
    // A clean session starts without subscriptions; what is still needed is subscribed again on
    // the next connection.
    m_subscribedTopics.clear();
    m_pendingSubscriptions.clear();
}

void MqttProviderImpl::publish(const QString& topic, const Message& message, const std::optional<QString>& dataText)
{
    const QString text = MqttPayloadCodec::publicationText(message, dataText);
    const QByteArray bytes = MqttPayloadCodec::encode(text);
    logMqtt(LogLevel::debug, QStringLiteral("Publishing message ") + text + QStringLiteral(" to ") + topic);
    // Without a client the publication is dropped silently, after it has been built and logged,
    // and no exception is thrown.
    if (!m_client)
        return;
    try {
        // Sent with QoS 1, not retained and not waited on; publishListener only logs the delivery.
        m_client->client->publish(topic.toStdString(), bytes.constData(), size_t(bytes.size()), kQos, false, nullptr,
            *m_client->publishListener);
    } catch (const mqtt::exception& error) {
        throw MqttDisconnectedException(QString::fromUtf8(error.what()));
    }
}

void MqttProviderImpl::addObserver(Messenger* messenger, WeakMqttSubscriberHolder::Callback callback)
{
    // The Messenger is held through a QPointer, so this list never keeps it alive and deliver can
    // skip destroyed ones. Adding the same Messenger twice gives two entries.
    m_observers.append(WeakMqttSubscriberHolder { QPointer<Messenger>(messenger), std::move(callback) });
}

void MqttProviderImpl::requireTopics(const QStringList& topics)
{
    for (const QString& topic : topics) {
        // The first need of a topic records it in m_neededTopics, in first-needed order. For
        // example, two Messengers requiring "a" give a count of 2 and one entry.
        if (m_topicNeeds[topic]++ == 0)
            m_neededTopics.append(topic);
        // Subscribes at once only while connected and when the topic is neither subscribed nor
        // pending; otherwise the next connection's resubscribe covers it.
        if (m_client && m_client->status == ClientStatus::connected && !m_subscribedTopics.contains(topic)
            && !m_pendingSubscriptions.contains(topic))
            subscribeOnClient(topic);
    }
}

void MqttProviderImpl::releaseTopics(const QStringList& topics)
{
    for (const QString& topic : topics) {
        const auto need = m_topicNeeds.find(topic);
        // Topics that were never required are skipped.
        if (need == m_topicNeeds.end())
            continue;
        // For example, a count of 2 released once leaves 1, and the subscription stays.
        if (--need.value() > 0)
            continue;
        m_topicNeeds.erase(need);
        m_neededTopics.removeAll(topic);
        // A pending subscription is unsubscribed as well; onSubscribed checks again for a topic
        // released while its confirmation was on the way.
        if (m_subscribedTopics.contains(topic) || m_pendingSubscriptions.contains(topic))
            unsubscribeOnClient(topic);
    }
}

// Callers make sure a client exists. The topic stays pending until the broker answers, so repeated
// requires or resubscribes do not send it twice. A refused call removes the mark, and the topic
// waits for the next connection's resubscribe.
void MqttProviderImpl::subscribeOnClient(const QString& topic)
{
    logMqtt(LogLevel::debug, QStringLiteral("Subscribe to topic ") + topic);
    m_pendingSubscriptions.insert(topic);
    try {
        m_client->client->subscribe(topic.toStdString(), kQos, nullptr, *m_client->subscribeListener);
    } catch (const mqtt::exception& error) {
        m_pendingSubscriptions.remove(topic);
        logMqtt(LogLevel::warning,
            QStringLiteral("Subscription failed for topic ") + topic + QStringLiteral(" - ")
                + QString::fromUtf8(error.what()));
    }
}

void MqttProviderImpl::unsubscribeOnClient(const QString& topic)
{
    logMqtt(LogLevel::debug, QStringLiteral("Unsubscribe from topic ") + topic);
    // Without a connected client nothing is sent, although the attempt is still logged. The topic
    // stays in m_subscribedTopics until onUnsubscribed confirms the removal.
    if (!m_client || m_client->status != ClientStatus::connected)
        return;
    try {
        m_client->client->unsubscribe(topic.toStdString(), nullptr, *m_client->unsubscribeListener);
    } catch (const mqtt::exception&) {
        // The connection is going; the clean session forgets the subscription anyway.
    }
}

void MqttProviderImpl::resubscribeNeededTopics()
{
    // Topics are subscribed in the order they were first needed.
    for (const QString& topic : QStringList(m_neededTopics)) {
        if (!m_subscribedTopics.contains(topic) && !m_pendingSubscriptions.contains(topic))
            subscribeOnClient(topic);
    }
}

void MqttProviderImpl::deliver(const QString& topic, const QByteArray& payload)
{
    std::shared_ptr<const BaseMessage> message;
    // Decoding and typing happen before any observer sees the publication. A failure of either
    // drops the whole publication with one error log.
    try {
        // The payload's text is made only for a log that keeps it.
        if (Logger::takes(LogLevel::debug, LogType::mqtt)) {
            logMqtt(LogLevel::debug,
                QStringLiteral("Change notification: topic is <") + topic + QStringLiteral(">, payload is <-- ")
                    + MqttPayloadCodec::decode(payload) + QStringLiteral(" -->"));
        }
        auto decoded = MqttPayloadCodec::decodePublication(payload);
        message = MqttPayloadCodec::received(decoded.message, std::move(decoded.data));
    } catch (...) {
        logMqtt(LogLevel::error,
            QStringLiteral("Failed to parse MQTT message - exception - ") + exceptionText(std::current_exception()));
        return;
    }
    // Messengers that are gone are dropped from the list; a failing Messenger does not keep the
    // publication from the others.
    m_observers.removeIf([](const WeakMqttSubscriberHolder& holder) { return holder.messenger.isNull(); });
    // Observers are called from a copy, so a callback that adds an observer does not disturb this
    // loop; an observer added now first gets the next publication.
    const QList<WeakMqttSubscriberHolder> observers = m_observers;
    for (const auto& holder : observers) {
        // Skips a Messenger destroyed by an earlier callback in this same loop.
        if (holder.messenger.isNull())
            continue;
        try {
            holder.callback(topic, message);
        } catch (...) {
            logMqtt(LogLevel::error,
                QStringLiteral("Failed to parse MQTT message - exception - ")
                    + exceptionText(std::current_exception()));
        }
    }
}

void MqttProviderImpl::publishState(BrokerConnectionState state)
{
    // The only place m_state changes. It is set before the signal, so slots that read
    // connectionState() see the new value.
    m_state = state;
    Q_EMIT connectionStateChanged(state);
}

void MqttProviderImpl::onConnected()
{
    logMqtt(LogLevel::debug, QStringLiteral("OnConnected client callback - Client connection was sucessful"));
    publishState(BrokerConnectionState::connected);
}

void MqttProviderImpl::onDisconnected(bool solicited)
{
    // The solicited flag changes only the log; both kinds of disconnection publish disconnected.
    logMqtt(LogLevel::debug, QStringLiteral("OnDisconnected client callback - Client disconnection"));
    if (solicited)
        logMqtt(LogLevel::debug, QStringLiteral("OnDisconnected callback is solicited, this is correct"));
    publishState(BrokerConnectionState::disconnected);
}

void MqttProviderImpl::onSubscribed(const QString& topic)
{
    logMqtt(LogLevel::verbose, QStringLiteral("Subscription confirmed for topic ") + topic);
    // Moves the topic from pending to subscribed; a topic no longer needed is unsubscribed right
    // after.
    m_pendingSubscriptions.remove(topic);
    m_subscribedTopics.append(topic);
    // Released while the broker was confirming it.
    if (!m_topicNeeds.contains(topic))
        unsubscribeOnClient(topic);
}

void MqttProviderImpl::onUnsubscribed(const QString& topic)
{
    logMqtt(LogLevel::verbose, QStringLiteral("Subscription removed for topic ") + topic);
    m_subscribedTopics.removeOne(topic);
    // Required again while the broker was removing it (a Messenger replaced by one for the same
    // settings): subscribed anew, or the topic would stay silent.
    if (m_topicNeeds.contains(topic) && m_client && m_client->status == ClientStatus::connected
        && !m_pendingSubscriptions.contains(topic))
        subscribeOnClient(topic);
}

void MqttProviderImpl::onSubscribeFail(const QString& topic)
{
    // The topic stays needed, so it is tried again only by the next connection's resubscribe.
    logMqtt(LogLevel::warning, QStringLiteral("Subscription failed for topic ") + topic);
    m_pendingSubscriptions.remove(topic);
    m_subscribedTopics.removeOne(topic);
}

void MqttProviderImpl::onAutoReconnect()
{
    // Starts a reconnect series, publishing connecting right after the disconnected from
    // connectionLost.
    logMqtt(LogLevel::debug, QStringLiteral("Auto Reconnect"));
    publishState(BrokerConnectionState::connecting);
}

void MqttProviderImpl::onAutoReconnected()
{
    logMqtt(LogLevel::debug, QStringLiteral("Auto Reconnect Done"));
    publishState(BrokerConnectionState::connected);
}

void MqttProviderImpl::onFailedConnectionAttempt(int attempt)
{
    // The attempt number is only logged, and every failed attempt publishes faulted.
    logMqtt(LogLevel::debug, QStringLiteral("Failed connection attempt attempt: ") + QString::number(attempt));
    publishState(BrokerConnectionState::faulted);
}

QString MqttProviderImpl::clientStatusName(ClientStatus status)
{
    // Names for the startListening error log; "unknown" is returned only for a value outside the
    // enum.
    switch (status) {
    case ClientStatus::disconnected:
        return QStringLiteral("disconnected");
    case ClientStatus::connecting:
        return QStringLiteral("connecting");
    case ClientStatus::connected:
        return QStringLiteral("connected");
    case ClientStatus::disconnecting:
        return QStringLiteral("disconnecting");
    case ClientStatus::faulted:
        return QStringLiteral("faulted");
    }
    return QStringLiteral("unknown");
}
