/*
 * Keeps a WebSocket connection to the backend's push endpoint and turns its JSON frames into token
 * and message callbacks. On connect a "hello" frame carries any stored token; the backend answers
 * with a "token" frame, and only then are all topics resubscribed, pinging starts and the channel
 * counts as ready. Each "message" frame is handled at most once per remembered id and acknowledged
 * after its handler finishes. Any drop, including a missed pong, ends in the unconnected state,
 * which schedules a reconnect with jittered, doubling delays that a returning network cuts short.
 */
#include "backend/push/PushChannel.h"

#include "backend/storage/PreferenceKeys.h"
#include "backend/storage/PreferenceStore.h"
#include "logging/Logger.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkInformation>
#include <QPointer>
#include <QRandomGenerator>

namespace {

// How many handled message ids are remembered against a second delivery.
constexpr qsizetype kRememberedMessages = 200;

QString textOf(const QJsonObject& frame, const char* key)
{
    // A missing or non-string key gives an empty text, which the callers treat as absent.
    return frame.value(QLatin1String(key)).toString();
}

} // namespace

PushChannel::PushChannel()
    : PushChannel(Options {})
{ }

PushChannel::PushChannel(Options options, std::shared_ptr<PreferenceStore> preferences, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_preferences(std::move(preferences))
    , m_retryDelayMs(m_options.firstRetryMs)
{
    m_socket.setSslConfiguration(m_options.ssl);
    m_retry.setSingleShot(true);
    m_pongTimeout.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &PushChannel::open);
    connect(&m_ping, &QTimer::timeout, this, [this] {
        // The deadline starts only when it is not already running, so a late pong is timed from
        // the first unanswered ping rather than pushed back by each new one.
        if (!m_pongTimeout.isActive())
            m_pongTimeout.start(m_options.pongTimeoutMs);
        m_socket.ping();
    });
    connect(&m_pongTimeout, &QTimer::timeout, this, &PushChannel::onPongTimeout);
    connect(&m_socket, &QWebSocket::pong, this, [this] { m_pongTimeout.stop(); });
    connect(&m_socket, &QWebSocket::connected, this, &PushChannel::onConnected);
    // A connection that ends and one that never came about both end in the unconnected state.
    connect(&m_socket, &QWebSocket::stateChanged, this, [this](QAbstractSocket::SocketState state) {
        if (state == QAbstractSocket::UnconnectedState)
            onDisconnected();
    });
    connect(&m_socket, &QWebSocket::textMessageReceived, this, &PushChannel::onText);
    connect(&m_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
        [this](QAbstractSocket::SocketError) {
            Logger::debug(LogType::firebase, QStringLiteral("Push channel error: ") + m_socket.errorString());
        });
    connect(&m_socket, &QWebSocket::sslErrors, this, [this](const QList<QSslError>& errors) {
        for (const QSslError& error : errors)
            Logger::warning(LogType::firebase, QStringLiteral("Push channel TLS error: ") + error.errorString());
    });
}

PushChannel::~PushChannel()
{
    // Clearing m_started and dropping the socket's connections first keeps abort's state change
    // from reaching onDisconnected and scheduling a retry during destruction.
    m_started = false;
    m_socket.disconnect(this);
    m_socket.abort();
}

QUrl PushChannel::defaultUrl(const QString& baseUrl)
{
    // A non-empty environment value overrides the derived address exactly as given, scheme
    // included.
    const QString configured = qEnvironmentVariable("WIMSY_PUSH_URL");
    if (!configured.isEmpty())
        return QUrl(configured);
    // A base path ending in "/api/" gives "/api/push", while "/api" gives "/push"; an https base
    // becomes wss, any other scheme ws.
    QUrl url = QUrl(baseUrl).resolved(QUrl(QStringLiteral("push")));
    url.setScheme(url.scheme() == QLatin1String("https") ? QStringLiteral("wss") : QStringLiteral("ws"));
    return url;
}

QCoro::Task<void> PushChannel::subscribeToTopic(QString topic)
{
    if (!m_topics.contains(topic)) {
        m_topics.append(topic);
        Logger::debug(LogType::firebase, QStringLiteral("Subscribed to push topic ") + topic);
    }
    // Before the channel is ready the topic is only remembered; the token handshake later sends
    // every remembered topic.
    if (m_ready)
        send({ { QStringLiteral("type"), QStringLiteral("subscribe") }, { QStringLiteral("topic"), topic } });
    co_return;
}

QCoro::Task<void> PushChannel::unsubscribeFromTopic(QString topic)
{
    // Unsubscribe is sent whenever the channel is ready, even for a topic that was not in the
    // list.
    if (m_topics.removeAll(topic) > 0)
        Logger::debug(LogType::firebase, QStringLiteral("Unsubscribed from push topic ") + topic);
    if (m_ready)
        send({ { QStringLiteral("type"), QStringLiteral("unsubscribe") }, { QStringLiteral("topic"), topic } });
    co_return;
}

void PushChannel::start(TokenHandler onToken, MessageHandler onMessage)
{
    // Handlers are replaced on every call, even when already started or when the url is invalid,
    // so a second start only swaps the callbacks.
    m_onToken = std::move(onToken);
    m_onMessage = std::move(onMessage);
    if (m_started || !m_options.url.isValid())
        return;
    m_started = true;
    // Without a connectivity backend only the timer brings the channel back.
    if (QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        if (auto* information = QNetworkInformation::instance()) {
            // Only a change to Online matters; it cuts a pending retry short.
            connect(information, &QNetworkInformation::reachabilityChanged, this,
                [this](QNetworkInformation::Reachability reachability) {
                    if (reachability == QNetworkInformation::Reachability::Online)
                        onNetworkBack();
                });
        }
    }
    open();
}

void PushChannel::stop()
{
    m_started = false;
    m_retry.stop();
    m_ping.stop();
    m_pongTimeout.stop();
    m_socket.close();
    setReady(false);
}

void PushChannel::open()
{
    if (!m_started)
        return;
    Logger::debug(LogType::firebase, QStringLiteral("Push channel connecting to ") + m_options.url.toString());
    m_socket.open(m_options.url);
}

void PushChannel::onConnected()
{
    // The hello goes through a coroutine tied to this object, since it may wait for the stored
    // token.
    QCoro::connect(sayHello(), this, [] {});
}

QCoro::Task<void> PushChannel::sayHello()
{
    QPointer<PushChannel> self(this);
    QJsonObject hello { { QStringLiteral("type"), QStringLiteral("hello") } };
    // The token this installation was given before: the backend keeps its messages under it.
    if (m_preferences) {
        const std::optional<QString> token = co_await m_preferences->getString(PreferenceKeys::fcmToken);
        if (!self)
            co_return;
        if (token && !token->isEmpty())
            hello.insert(QStringLiteral("token"), *token);
    }
    // If the socket dropped while the token was read, send does nothing, and the next connection
    // says hello again.
    send(hello);
}

void PushChannel::onText(const QString& text)
{
    // Text that is not a JSON object parses to an empty object, whose empty type matches no
    // branch, so the frame is ignored.
    const QJsonObject frame = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString type = textOf(frame, "type");
    if (type == QLatin1String("token")) {
        const QString token = textOf(frame, "token");
        if (token.isEmpty())
            return;
        Logger::debug(LogType::firebase, QStringLiteral("Push channel connected"));
        // A completed handshake resets the backoff, so the next loss starts again from the first
        // delay.
        m_retryDelayMs = m_options.firstRetryMs;
        // The backend keeps no topics for a new token, and may have lost them: all again.
        for (const QString& topic : std::as_const(m_topics))
            send({ { QStringLiteral("type"), QStringLiteral("subscribe") }, { QStringLiteral("topic"), topic } });
        m_ping.start(m_options.pingIntervalMs);
        setReady(true);
        if (m_onToken)
            m_onToken(token);
    } else if (type == QLatin1String("message")) {
        const QString id = textOf(frame, "id");
        // A message without an id is dropped without an ack, since the ack needs the id.
        if (id.isEmpty())
            return;
        QCoro::connect(
            deliver(id, textOf(frame, "topic"), frame.value(QStringLiteral("data")).toObject().toVariantMap()), this,
            [] {});
    } else if (type == QLatin1String("error")) {
        Logger::warning(LogType::firebase, QStringLiteral("Push channel refused a frame: ") + textOf(frame, "message"));
    }
}

QCoro::Task<void> PushChannel::deliver(QString id, QString topic, QVariantMap data)
{
    QPointer<PushChannel> self(this);
    // Repeated and foreign-topic messages are still acknowledged below, so the backend can stop
    // sending them; a message with an empty topic is always let through.
    if (m_handled.contains(id)) {
        Logger::debug(LogType::firebase, QStringLiteral("Push message delivered again: ") + id);
    } else if (!topic.isEmpty() && !m_topics.contains(topic)) {
        // Sent to a topic this installation has left (another account's group): never shown.
        Logger::debug(LogType::firebase, QStringLiteral("Push message dropped, topic not subscribed: ") + topic);
    } else {
        // The id is recorded before the handler runs, so a redelivery arriving during the await
        // counts as a repeat; only the newest 200 ids are kept, the oldest dropped first.
        m_handled.append(id);
        if (m_handled.size() > kRememberedMessages)
            m_handled.removeFirst();
        if (m_onMessage)
            co_await m_onMessage(std::move(data));
        // The ack waits for the handler, so a message is acknowledged only once handled; a
        // destroyed channel sends none.
        if (!self)
            co_return;
    }
    send({ { QStringLiteral("type"), QStringLiteral("ack") }, { QStringLiteral("id"), id } });
}

void PushChannel::onDisconnected()
{
    m_ping.stop();
    m_pongTimeout.stop();
    setReady(false);
    // A retry already scheduled is not restarted, so repeated state changes do not double the
    // delay again.
    if (m_started && !m_retry.isActive())
        retryLater();
}

void PushChannel::onPongTimeout()
{
    Logger::warning(LogType::firebase, QStringLiteral("Push channel silent: reconnecting"));
    // Aborting drives the socket to the unconnected state, after which the usual reconnect path
    // follows.
    m_socket.abort();
}

void PushChannel::retryLater()
{
    // ±20 %, so stations that lost the backend together do not come back together.
    const double spread = 0.8 + 0.4 * QRandomGenerator::global()->generateDouble();
    // Example: with a current delay of 1000 ms the timer gets 800 to 1200 ms, and the next delay
    // becomes 2000 ms, capped at maximumRetryMs.
    const int delay = int(m_retryDelayMs * spread);
    Logger::debug(LogType::firebase, QStringLiteral("Push channel lost: next attempt in %1 ms").arg(delay));
    m_retry.start(delay);
    m_retryDelayMs = std::min(m_retryDelayMs * 2, m_options.maximumRetryMs);
}

void PushChannel::onNetworkBack()
{
    // Only a pending retry is cut short; a live or connecting socket is left alone.
    if (m_started && m_retry.isActive()) {
        m_retry.stop();
        open();
    }
}

void PushChannel::send(const QJsonObject& frame)
{
    // Frames are dropped, not queued, while the socket is not connected.
    if (m_socket.state() != QAbstractSocket::ConnectedState)
        return;
    m_socket.sendTextMessage(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
}

void PushChannel::setReady(bool ready)
{
    if (m_ready == ready)
        return;
    m_ready = ready;
    Q_EMIT readyChanged(ready);
}
