/*
 * Serves scripted HTTP/1.1 answers on a loopback port that the system picks. Each connection's
 * bytes gather in a per-socket buffer until a complete head and its Content-Length body have
 * arrived; then the request is parsed, appended to received, and passed to the handler. The
 * handler's Answer is written at once, or kept beside a guarded socket pointer until release()
 * sends it. Each readyRead takes at most one complete request from the buffer, and any bytes after
 * it wait for the next readyRead.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

// A plain-HTTP server on 127.0.0.1 for the cases the development backend never answers: forced
// statuses, broken answers, held answers. Records every request; the handler decides each answer.
class ScriptedHttpServer : public QObject {
public:
    struct Received {
        QByteArray method;
        QByteArray path;
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };
    struct Answer {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        // Held answers are sent by release().
        bool hold = false;
    };
    using Handler = std::function<Answer(const Received&)>;

    explicit ScriptedHttpServer(Handler handler)
        : m_handler(std::move(handler))
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        });
        // Port 0 lets the system choose a free port, and baseUrl() reads it back through
        // serverPort().
        m_server.listen(QHostAddress::LocalHost, 0);
    }

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort()); }
    QList<Received> received;

    // Counts by substring, so "subjects" matches both "/api/subjects" and "/api/subjects/1?x=2".
    int count(const QByteArray& pathPart) const
    {
        int n = 0;
        for (const auto& request : received)
            n += request.path.contains(pathPart) ? 1 : 0;
        return n;
    }

    void release()
    {
        // The list is emptied before writing, so a second release() sends nothing twice. A held
        // answer whose socket has been deleted reads as null through its QPointer and is dropped.
        const auto held = m_held;
        m_held.clear();
        for (const auto& [socket, answer] : held) {
            if (socket)
                write(socket, answer);
        }
    }

private:
    void read(QTcpSocket* socket)
    {
        // operator[] creates an empty buffer on a socket's first data.
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        Received request;
        // Splitting on '\n' leaves each header line's trailing '\r', which is chopped per value
        // below. The request line is trimmed instead.
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        const QList<QByteArray> first = lines.first().trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            // Lines without a name before the colon are skipped.
            if (colon > 0) {
                QByteArray value = lines[i].mid(colon + 1);
                value.chop(value.endsWith('\r') ? 1 : 0);
                while (value.startsWith(' '))
                    value.remove(0, 1);
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), value);
            }
        }
        // A missing or non-numeric Content-Length gives 0, so the request has no body.
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        // For example, a head ending at offset 100 with length 5 needs 109 buffered bytes: 100,
        // plus 4 for the blank line, plus 5.
        if (buffer.size() < end + 4 + length)
            return;
        request.body = buffer.mid(end + 4, length);
        // Bytes past this request stay in the buffer as the start of the next one.
        buffer.remove(0, end + 4 + length);
        received.append(request);
        const Answer answer = m_handler(request);
        if (answer.hold)
            m_held.append({ QPointer<QTcpSocket>(socket), answer });
        else
            write(socket, answer);
    }

    static void write(QTcpSocket* socket, const Answer& answer)
    {
        // The reason phrase is always "Scripted". No Connection header is sent, so the socket
        // stays open after the answer.
        QByteArray response = "HTTP/1.1 " + QByteArray::number(answer.status) + " Scripted\r\n";
        response += "Content-Type: " + answer.contentType + "\r\n";
        response += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n\r\n";
        response += answer.body;
        socket->write(response);
    }

    Handler m_handler;
    QTcpServer m_server;
    QMap<QTcpSocket*, QByteArray> m_buffers;
    QList<QPair<QPointer<QTcpSocket>, Answer>> m_held;
};
