/*
 * Wraps a Paho asynchronous client for one broker connection. start() builds the client and its
 * options once, installs the Paho handlers and makes the first attempt. Each handler copies what
 * it needs on Paho's thread and hands a lambda to the shared bridge, so members and signals are
 * touched from the event loop. A failed or throwing connect restarts the single-shot retry timer,
 * which calls attemptConnect() again until disconnectAndWait() sets m_stopped. subscribe(),
 * publish() and publishAndWait() do nothing while m_connected is false, and only the posted
 * connected and lost handlers change that flag.
 */
#include "UnitMqttClient.h"

#include "EventLog.h"
#include "messaging/MqttActionListener.h"
#include "messaging/MqttEventBridge.h"

#include <mqtt/async_client.h>

namespace {
// Every subscription and publication uses QoS 1, so the broker acknowledges each publication;
// publishAndWait() waits for that acknowledgement.
constexpr int kQos = 1;
constexpr int kKeepAliveSeconds = 20;
// Delay between a failed first connection and the next attempt.
constexpr int kRetryMs = 1000;
} // namespace

UnitMqttClient::UnitMqttClient(Settings settings, QObject* parent)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_bridge(std::make_shared<MqttEventBridge>(this))
{
    // Single-shot, so each failure schedules exactly one new attempt instead of firing again while
    // a connect is still under way.
    m_retry.setSingleShot(true);
    m_retry.setInterval(kRetryMs);
    connect(&m_retry, &QTimer::timeout, this, &UnitMqttClient::attemptConnect);
}

UnitMqttClient::~UnitMqttClient()
{
    // The lambdas given to Paho hold their own copies of the bridge, so it can outlive this
    // object; it is detached before the callbacks are disabled and the client goes.
    m_bridge->detach();
    if (m_client) {
        // Callbacks are switched off first, so the disconnect below cannot run a handler against
        // an object being destroyed.
        m_client->disable_callbacks();
        // No exception may leave the destructor; a failed disconnect is ignored.
        try {
            if (m_client->is_connected())
                m_client->disconnect()->wait_for(std::chrono::seconds(2));
        } catch (const std::exception&) {
            // Closing anyway.
        }
    }
}

void UnitMqttClient::start()
{
    // Only the "mqtts" scheme selects TLS; any other scheme is taken as plain TCP.
    const bool secure = m_settings.broker.scheme() == QLatin1String("mqtts");
    const QString uri = QStringLiteral("%1://%2:%3")
                            .arg(secure ? QStringLiteral("ssl") : QStringLiteral("tcp"), m_settings.broker.host())
                            .arg(m_settings.broker.port());
    m_client = std::make_unique<mqtt::async_client>(
        uri.toStdString(), m_settings.clientId.toStdString(), mqtt::create_options(MQTTVERSION_3_1_1));
    m_options = std::make_unique<mqtt::connect_options>();
    m_options->set_mqtt_version(MQTTVERSION_3_1_1);
    // With a clean session the broker keeps no subscriptions across connections, which is why
    // callers subscribe after every connected().
    m_options->set_clean_session(true);
    m_options->set_keep_alive_interval(kKeepAliveSeconds);
    m_options->set_connect_timeout(2);
    // Once a connection is lost, Paho reconnects by itself, waiting 1 to 2 s between tries; the
    // first connection is retried by m_retry instead.
    m_options->set_automatic_reconnect(1, 2);
    // An empty user name or password is left unset rather than sent empty.
    if (!m_settings.user.isEmpty())
        m_options->set_user_name(m_settings.user.toStdString());
    if (!m_settings.password.isEmpty())
        m_options->set_password(m_settings.password.toStdString());
    if (secure) {
        mqtt::ssl_options ssl;
        ssl.set_enable_server_cert_auth(true);
        ssl.set_verify(true);
        // Without a CA file no trust store is set here.
        if (!m_settings.caFile.isEmpty())
            ssl.set_trust_store(m_settings.caFile.toStdString());
        m_options->set_ssl(std::move(ssl));
    }

    auto bridge = m_bridge;
    // Only a failure action: success is reported by the connected handler below. The return code
    // is read on Paho's thread, and m_stopped is checked on the event loop, so a failure that
    // arrives after disconnectAndWait() schedules no retry.
    m_connectListener = std::make_unique<MqttActionListener>(nullptr, [bridge, this](const mqtt::token& token) {
        const int code = token.get_return_code();
        bridge->post([this, code] {
            EventLog::write({ { "event", "connectFailed" }, { "code", code } });
            if (!m_stopped)
                m_retry.start();
        });
    });
    // One token covers the whole subscribe call, so subscribed() is emitted once all of its
    // filters are confirmed.
    m_subscribeListener = std::make_unique<MqttActionListener>(
        [bridge, this](const mqtt::token&) { bridge->post([this] { Q_EMIT subscribed(); }); },
        [bridge](const mqtt::token& token) {
            const int code = token.get_return_code();
            bridge->post([code] { EventLog::write({ { "event", "subscribeFailed" }, { "code", code } }); });
        });
    // Called for the first connection and for every automatic reconnection.
    m_client->set_connected_handler([bridge, this](const std::string&) {
        bridge->post([this] {
            m_connected = true;
            Q_EMIT connected();
        });
    });
    m_client->set_connection_lost_handler([bridge, this](const std::string&) {
        bridge->post([this] {
            m_connected = false;
            Q_EMIT connectionLost();
        });
    });
    // The topic and payload are copied into Qt types on Paho's thread; the posted lambda holds
    // those copies, not the Paho message.
    m_client->set_message_callback([bridge, this](mqtt::const_message_ptr message) {
        const auto& payload = message->get_payload();
        QByteArray bytes(payload.data(), qsizetype(payload.size()));
        QString topic = QString::fromStdString(message->get_topic());
        bridge->post([this, topic, bytes] { Q_EMIT messageArrived(topic, bytes); });
    });
    // The first attempt runs directly; later ones only through m_retry.
    attemptConnect();
}

void UnitMqttClient::attemptConnect()
{
    // m_stopped turns a timer tick or a late failure after disconnectAndWait() into a no-op; a
    // null client means start() has not run.
    if (m_stopped || !m_client)
        return;
    try {
        // Asynchronous: the result arrives later through the connected handler or the listener's
        // failure callback; only a synchronous throw is handled here.
        m_client->connect(*m_options, nullptr, *m_connectListener);
    } catch (const mqtt::exception& error) {
        EventLog::write({ { "event", "connectFailed" }, { "error", error.what() } });
        m_retry.start();
    }
}

void UnitMqttClient::subscribe(const QStringList& topics)
{
    // Topics asked for while disconnected are dropped, not queued; the caller subscribes again
    // after connected().
    if (!m_client || !m_connected || topics.isEmpty())
        return;
    auto filters = std::make_shared<mqtt::string_collection>();
    for (const QString& topic : topics)
        filters->push_back(topic.toStdString());
    try {
        m_client->subscribe(
            filters, mqtt::iasync_client::qos_collection(topics.size(), kQos), nullptr, *m_subscribeListener);
    } catch (const mqtt::exception& error) {
        EventLog::write({ { "event", "subscribeFailed" }, { "error", error.what() } });
    }
}

void UnitMqttClient::publish(const QString& topic, const QByteArray& payload)
{
    // A message published while disconnected is dropped without a log.
    if (!m_client || !m_connected)
        return;
    try {
        m_client->publish(topic.toStdString(), payload.constData(), size_t(payload.size()), kQos, false);
    } catch (const mqtt::exception& error) {
        EventLog::write({ { "event", "publishFailed" }, { "topic", topic.toStdString() }, { "error", error.what() } });
    }
}

bool UnitMqttClient::publishAndWait(const QString& topic, const QByteArray& payload, int timeoutMs)
{
    if (!m_client || !m_connected)
        return false;
    try {
        // True only if delivery completes within timeoutMs; a timeout, no connection or an
        // exception gives false.
        return m_client->publish(topic.toStdString(), payload.constData(), size_t(payload.size()), kQos, false)
            ->wait_for(std::chrono::milliseconds(timeoutMs));
    } catch (const mqtt::exception& error) {
        EventLog::write({ { "event", "publishFailed" }, { "topic", topic.toStdString() }, { "error", error.what() } });
        return false;
    }
}

void UnitMqttClient::disconnectAndWait(int timeoutMs)
{
    // Set first, so a connect failure already queued on the bridge does not restart the timer.
    m_stopped = true;
    m_retry.stop();
    if (!m_client)
        return;
    // With the callbacks off, a deliberate leave emits no connectionLost(), so m_connected is
    // cleared here instead.
    m_client->disable_callbacks();
    m_connected = false;
    try {
        m_client->disconnect()->wait_for(std::chrono::milliseconds(timeoutMs));
    } catch (const mqtt::exception&) {
        // Not connected: nothing to leave.
    }
}
