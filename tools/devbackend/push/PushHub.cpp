/*
 * Runs the push channel. Sockets handed over by the HTTP server finish their websocket handshake
 * here and then exchange JSON text frames. A client sends hello to get or resume a token and
 * receives messages still stored for it; after that it subscribes, unsubscribes and acknowledges.
 * Two maps link sockets to tokens, one in each direction. Publishing stores a message at once but
 * only queues it for sending: flush sends the queue to connected clients and discard drops it.
 */
#include "push/PushHub.h"

#include "core/Clock.h"
#include "storage/Database.h"
#include "storage/Transaction.h"

#include <QTcpSocket>
#include <QTextStream>
#include <QWebSocket>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 maximumFrameBytes = 64 * 1024;
constexpr qsizetype maximumTopicLength = 256;

// Returns the value only when the key exists and holds a JSON string; numbers, null and objects
// count as absent.
std::optional<QString> textOf(const nlohmann::json& frame, const char* key)
{
    const auto it = frame.find(key);
    if (it == frame.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

} // namespace

PushHub::PushHub(Database& database, QObject* parent)
    : QObject(parent)
    , m_database(database)
    , m_store(database)
    // Non-secure: the sockets handed over are already TLS where the server is.
    , m_server(u"wimsy-devbackend"_s, QWebSocketServer::NonSecureMode)
{
    connect(&m_server, &QWebSocketServer::newConnection, this, &PushHub::onNewConnection);
}

void PushHub::accept(QTcpSocket* socket)
{
    // Until the handshake succeeds the socket is ours; one that fails it is closed and goes here.
    socket->setParent(this);
    // Until the handshake completes, a disconnect deletes the raw socket; parenting to the hub
    // also deletes it with the hub.
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    m_server.handleConnection(socket);
}

void PushHub::onNewConnection()
{
    while (QWebSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        // Frames and whole messages over 64 KiB are refused by the socket before reaching onText.
        socket->setMaxAllowedIncomingFrameSize(maximumFrameBytes);
        socket->setMaxAllowedIncomingMessageSize(maximumFrameBytes);
        connect(socket, &QWebSocket::textMessageReceived, this,
            [this, socket](const QString& text) { onText(socket, text); });
        connect(socket, &QWebSocket::binaryMessageReceived, this, [this, socket](const QByteArray&) {
            send(socket, { { "type", "error" }, { "message", "Frames are JSON text." } });
        });
        connect(socket, &QWebSocket::disconnected, this, [this, socket] { onClosed(socket); });
        QTextStream(stderr) << "push: connected" << Qt::endl;
    }
}

void PushHub::onClosed(QWebSocket* socket)
{
    // take drops the socket's token entry. The token's socket entry is removed only if it still
    // points here, since a newer connection with the same token may have replaced it.
    const QString token = m_tokens.take(socket);
    if (m_sockets.value(token) == socket)
        m_sockets.remove(token);
    socket->deleteLater();
    QTextStream(stderr) << "push: closed" << Qt::endl;
}

void PushHub::onText(QWebSocket* socket, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // Parsing without exceptions yields a discarded value for invalid JSON, which is_object
    // rejects.
    const nlohmann::json frame = nlohmann::json::parse(utf8.cbegin(), utf8.cend(), nullptr, false);
    std::optional<QString> problem;
    if (!frame.is_object()) {
        problem = u"A frame must be a JSON object."_s;
    } else {
        try {
            // serve reports bad input as a message for the client; exceptions, such as store
            // failures, become a generic error.
            problem = serve(socket, frame);
        } catch (const std::exception& failure) {
            QTextStream(stderr) << "push: error: " << failure.what() << Qt::endl;
            problem = u"Internal error."_s;
        }
    }
    if (problem)
        send(socket, { { "type", "error" }, { "message", problem->toStdString() } });
}

std::optional<QString> PushHub::serve(QWebSocket* socket, const nlohmann::json& frame)
{
    const auto type = textOf(frame, "type");
    if (!type)
        return u"Key \"type\" must be a text."_s;
    // A socket counts as greeted once it has an entry in m_tokens.
    const bool greeted = m_tokens.contains(socket);
    const qint64 now = Clock::nowMs();

    if (*type == u"hello") {
        if (greeted)
            return u"This connection already said hello."_s;
        // A token, if present, must be a string; when it is absent, greet decides which token the
        // client gets.
        if (frame.contains("token") && !frame["token"].is_string())
            return u"Key \"token\" must be a text."_s;
        // Greeting and reading the stored messages share one transaction, committed before
        // anything is sent.
        Transaction transaction(m_database);
        const QString token = m_store.greet(textOf(frame, "token"), now);
        const QList<PushStore::Message> pending = m_store.pending(token, now);
        transaction.commit();
        // The same client connecting again: the older connection is stale.
        if (QWebSocket* previous = m_sockets.value(token)) {
            // The old socket's entry is dropped before closing it, so its later onClosed finds no
            // token and leaves the new mapping alone.
            m_tokens.remove(previous);
            previous->close(QWebSocketProtocol::CloseCodeNormal, u"Replaced by a newer connection."_s);
        }
        m_tokens.insert(socket, token);
        m_sockets.insert(token, socket);
        send(socket, { { "type", "token" }, { "token", token.toStdString() } });
        for (const PushStore::Message& message : pending)
            send(socket, message);
        return std::nullopt;
    }
    if (*type == u"subscribe" || *type == u"unsubscribe" || *type == u"ack") {
        if (!greeted)
            return u"Say hello first."_s;
        const char* key = *type == u"ack" ? "id" : "topic";
        const auto value = textOf(frame, key);
        // Ids and topics share one length check of 1 to 256 characters.
        if (!value || value->isEmpty() || value->size() > maximumTopicLength)
            return QStringLiteral("Key \"%1\" must be a text of 1 to %2 characters.")
                .arg(QLatin1String(key))
                .arg(maximumTopicLength);
        const QString token = m_tokens.value(socket);
        Transaction transaction(m_database);
        if (*type == u"subscribe")
            m_store.subscribe(token, *value);
        else if (*type == u"unsubscribe")
            m_store.unsubscribe(token, *value);
        else
            m_store.acknowledge(token, *value);
        transaction.commit();
        return std::nullopt;
    }
    return QStringLiteral("Unknown frame type \"%1\".").arg(*type);
}

// The "data" key is left out entirely when there is no data.
nlohmann::ordered_json PushHub::message(const QString& messageType, const std::optional<QString>& data)
{
    nlohmann::ordered_json message { { "messageType", messageType.toStdString() } };
    if (data)
        message["data"] = data->toStdString();
    return message;
}

// The message is stored first. For a token with a live socket it joins m_unsent and counts as
// sent; otherwise it counts as queued and is delivered from the store at the next hello. Nothing
// goes out before flush.
PushHub::Outcome PushHub::publish(
    const QString& token, const std::optional<QString>& topic, const nlohmann::ordered_json& data)
{
    const PushStore::Message stored
        = m_store.enqueue(token, topic, QByteArray::fromStdString(data.dump()), Clock::nowMs());
    Outcome outcome;
    if (isConnected(token)) {
        m_unsent.append(stored);
        outcome.sent = 1;
    } else {
        outcome.queued = 1;
    }
    return outcome;
}

PushHub::Outcome PushHub::toTopic(const QString& topic, const nlohmann::ordered_json& data)
{
    Outcome total;
    // Each subscriber is published to on its own, so the counts add up per token: three
    // subscribers with one connected give sent 1, queued 2.
    for (const QString& token : m_store.subscribers(topic)) {
        const Outcome one = publish(token, topic, data);
        total.sent += one.sent;
        total.queued += one.queued;
    }
    return total;
}

PushHub::Outcome PushHub::toToken(const QString& token, const nlohmann::ordered_json& data)
{
    return publish(token, std::nullopt, data);
}

PushHub::Outcome PushHub::toGroup(
    const QString& groupUuid, const QString& messageType, const std::optional<QString>& data)
{
    return toTopic(groupUuid, message(messageType, data));
}

void PushHub::flush()
{
    // The queue is swapped out before sending, leaving it empty for the next round.
    const QList<PushStore::Message> unsent = std::exchange(m_unsent, {});
    for (const PushStore::Message& message : unsent) {
        // A client that left meanwhile gets the message from the store on its next hello.
        if (QWebSocket* socket = m_sockets.value(message.token))
            send(socket, message);
    }
}

void PushHub::discard()
{
    m_unsent.clear();
}

void PushHub::send(QWebSocket* socket, const nlohmann::ordered_json& frame)
{
    socket->sendTextMessage(QString::fromStdString(frame.dump()));
}

void PushHub::send(QWebSocket* socket, const PushStore::Message& message)
{
    nlohmann::ordered_json frame { { "type", "message" }, { "id", message.id.toStdString() } };
    if (message.topic)
        frame["topic"] = message.topic->toStdString();
    // The data was stored as dumped JSON, so it is parsed back and nested as a value rather than a
    // string; this parse throws if the stored text is not valid JSON.
    frame["data"] = nlohmann::ordered_json::parse(message.data.cbegin(), message.data.cend());
    send(socket, frame);
}
