/*
 * Wraps a QWebSocket for push-channel tests. The constructor sets the TLS configuration and queues
 * each text frame it receives as a parsed JSON object, in arrival order. next() takes frames from
 * that queue, and hello() and takeMessage() read answers one at a time on top of it. close()
 * empties the queue so one connection's frames never reach the next. Every wait polls with
 * QTest::qWait, so frames are queued only while some method is running the event loop.
 */
#include "PushSocket.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

PushSocket::PushSocket(const QUrl& url, const QSslConfiguration& ssl)
    : m_url(url)
{
    m_socket.setSslConfiguration(ssl);
    // Text that is not a JSON object is still queued: a failed parse gives a null document whose
    // object() is empty, so it appears as an empty frame. Binary frames are never connected, so
    // they are never queued.
    connect(&m_socket, &QWebSocket::textMessageReceived, this,
        [this](const QString& text) { m_frames.append(QJsonDocument::fromJson(text.toUtf8()).object()); });
}

bool PushSocket::open()
{
    QSignalSpy connected(&m_socket, &QWebSocket::connected);
    m_socket.open(m_url);
    // The spy runs the event loop for up to ten seconds; when that times out, the result falls
    // back to whether the socket reports ConnectedState at that moment.
    return connected.wait(10 * 1000) || isOpen();
}

void PushSocket::close()
{
    m_socket.close();
    // Polls every 5 ms for at most 5 s; when the socket has not reached UnconnectedState by then,
    // close() returns anyway without saying so.
    QDeadlineTimer deadline(5000);
    while (m_socket.state() != QAbstractSocket::UnconnectedState && !deadline.hasExpired())
        QTest::qWait(5);
    // Clearing after the wait also drops frames that arrived while closing.
    m_frames.clear();
}

void PushSocket::send(const QJsonObject& frame)
{
    m_socket.sendTextMessage(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
}

void PushSocket::sendText(const QString& text)
{
    m_socket.sendTextMessage(text);
}

void PushSocket::sendBinary(const QByteArray& data)
{
    m_socket.sendBinaryMessage(data);
}

QString PushSocket::hello(const QString& token)
{
    QJsonObject frame { { "type", "hello" } };
    if (!token.isEmpty())
        frame.insert("token", token);
    send(frame);
    const QJsonObject answer = next();
    // Any other first frame, or none within next()'s default 5 s, gives an empty string; that
    // frame is consumed either way.
    return answer.value("type").toString() == QStringLiteral("token") ? answer.value("token").toString() : QString();
}

QJsonObject PushSocket::next(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (m_frames.isEmpty() && !deadline.hasExpired())
        QTest::qWait(5);
    return m_frames.isEmpty() ? QJsonObject() : m_frames.takeFirst();
}

QJsonObject PushSocket::takeMessage(QJsonObject* frame)
{
    const QJsonObject message = next();
    if (frame)
        *frame = message;
    // A frame of any other type has already been taken and is not acknowledged; callers see it
    // only through frame.
    if (message.value("type").toString() != QStringLiteral("message"))
        return {};
    send({ { "type", "ack" }, { "id", message.value("id") } });
    return message.value("data").toObject();
}

bool PushSocket::staysQuiet(int ms)
{
    QTest::qWait(ms);
    return m_frames.isEmpty();
}

bool PushSocket::isActive(const QJsonObject& registrations, const QString& token, const QString& topic)
{
    // Only the first channel whose fcmToken matches is examined. A subscription counts only when
    // its object is exactly {"topic", "active": true}; any extra key makes QJsonArray::contains
    // fail.
    for (const auto& channel : registrations.value("channels").toArray()) {
        if (channel.toObject().value("fcmToken").toString() == token)
            return channel.toObject()
                .value("subscriptions")
                .toArray()
                .contains(QJsonObject { { "topic", topic }, { "active", true } });
    }
    return false;
}
