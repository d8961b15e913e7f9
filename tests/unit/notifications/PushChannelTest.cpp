/*
 * Drives a PushChannel against local sockets to check its retry backoff and how it handles a
 * server that goes quiet. One test points the channel at a free port where nothing listens, then
 * reads each scheduled wait back from the captured debug log. The other uses SilentServer, a bare
 * TCP server that completes the websocket upgrade and sends one token frame, then ignores
 * everything after. init gives each test a fresh service registry and LogCapture, and cleanup
 * tears both down.
 */
#include "FreePort.h"
#include "LogCapture.h"

#include "backend/push/PushChannel.h"
#include "core/ServiceRegistry.h"

#include <QCryptographicHash>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace {

// A websocket server that answers the opening handshake and hands out a token, then never says
// another word: pings go unanswered.
class SilentServer : public QObject {
public:
    SilentServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // Loops so that every connection queued before the signal is taken and counted; the
            // readyRead handler uses the socket as its context, so it goes away with that socket.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                ++connections;
                connect(socket, &QTcpSocket::readyRead, socket, [socket] { answer(socket); });
            }
        });
    }
    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    QUrl url() const { return QUrl(QStringLiteral("ws://127.0.0.1:%1/push").arg(m_server.serverPort())); }
    int connections = 0;

private:
    static void answer(QTcpSocket* socket)
    {
        // Once the handshake is answered, later input such as pings is read and dropped, and no
        // reply is ever written.
        if (socket->property("open").toBool()) {
            socket->readAll();
            return;
        }
        const QByteArray request = socket->readAll();
        const qsizetype at = request.indexOf("Sec-WebSocket-Key: ");
        if (at < 0)
            return;
        // The key runs from just after the 19-character header name to the end of its line; for
        // 'Sec-WebSocket-Key: abc\r\n' found at 0, this is mid(19, 22 - 0 - 19), which gives
        // 'abc'.
        const QByteArray key = request.mid(at + 19, request.indexOf("\r\n", at) - at - 19);
        // The accept value is the base64 of the SHA-1 of the key with the fixed suffix appended,
        // which the client checks before treating the upgrade as done.
        const QByteArray accept
            = QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1)
                  .toBase64();
        socket->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                      "Sec-WebSocket-Accept: "
            + accept + "\r\n\r\n");
        const QByteArray token = R"({"type":"token","token":"t-1"})";
        // The payload length goes into the single byte after the frame header byte, which only
        // works for a payload as short as this token.
        socket->write(QByteArray(1, char(0x81)) + QByteArray(1, char(token.size())) + token);
        socket->setProperty("open", true);
    }

    QTcpServer m_server;
};

} // namespace

class PushChannelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        ServiceRegistry::instance().reset();
        m_logs = std::make_unique<LogCapture>();
    }
    void cleanup()
    {
        ServiceRegistry::instance().reset();
        m_logs.reset();
    }

    void retriesDoubleUpToTheCeiling()
    {
        // Nothing listens there.
        const quint16 port = FreePort::pick();
        QVERIFY(port != 0);
        PushChannel::Options options;
        options.url = QUrl(QStringLiteral("ws://127.0.0.1:%1/push").arg(port));
        options.firstRetryMs = 50;
        options.maximumRetryMs = 200;
        PushChannel channel(options);
        QList<int> delays;
        channel.start([](const QString&) {}, [](QVariantMap) -> QCoro::Task<void> { co_return; });
        // Each failed attempt schedules the next one; the next wait is read after each.
        QTRY_VERIFY_WITH_TIMEOUT(m_logs->count(LogLevel::debug, QStringLiteral("Push channel lost: ")) >= 4, 10000);
        const QStringList lost = m_logs->messages(LogLevel::debug).filter(QStringLiteral("Push channel lost: "));
        for (const QString& line : lost.mid(0, 4)) {
            // The wait is the second-to-last space-separated word of the line, so a line ending in
            // '100 ms' gives 100.
            const int delay = line.section(QLatin1Char(' '), -2, -2).toInt();
            delays.append(delay);
        }
        // 50, 100, 200, 200 ms, each within ±20 %.
        const QList<int> expected { 50, 100, 200, 200 };
        for (int i = 0; i < 4; ++i) {
            // For the 200 ms ceiling, the band accepts anything from 160 to 240.
            QVERIFY2(delays.at(i) >= expected.at(i) * 0.8 && delays.at(i) <= expected.at(i) * 1.2,
                qPrintable(QStringLiteral("attempt %1 waited %2 ms").arg(i).arg(delays.at(i))));
        }
        QVERIFY(!channel.isReady());
        channel.stop();
    }

    void aServerThatStopsAnsweringIsLeft()
    {
        SilentServer server;
        QVERIFY(server.listen());
        PushChannel::Options options;
        options.url = server.url();
        options.pingIntervalMs = 100;
        options.pongTimeoutMs = 200;
        options.firstRetryMs = 50;
        PushChannel channel(options);
        QStringList tokens;
        channel.start([&tokens](const QString& token) { tokens.append(token); },
            [](QVariantMap) -> QCoro::Task<void> { co_return; });
        QTRY_VERIFY(channel.isReady());
        QCOMPARE(tokens, QStringList { QStringLiteral("t-1") });
        // No pong: the connection counts as lost, and a new one is made.
        QTRY_VERIFY_WITH_TIMEOUT(m_logs->count(LogLevel::warning, QStringLiteral("Push channel silent")) >= 1, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(server.connections >= 2, 5000);
        // A second token comes only after the reconnect repeats the handshake, because the server
        // sends one token per socket.
        QTRY_COMPARE(tokens.size(), 2);
        channel.stop();
    }

private:
    std::unique_ptr<LogCapture> m_logs;
};

QTEST_GUILESS_MAIN(PushChannelTest)
#include "PushChannelTest.moc"
