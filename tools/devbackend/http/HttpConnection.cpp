/*
 * Drives one client socket through a small state machine. Head collects bytes up to a blank line
 * and parses the request line and headers. Body waits for Content-Length bytes and dispatches them
 * to the handler. Draining discards an oversized body before answering 413, and Closing swallows
 * whatever still arrives. onReadyRead is the only reader and loops, so pipelined requests already
 * buffered are served without new socket data. Before the first request, handOverForUpgrade may
 * give the socket away. Every refusal goes through rejectAndClose, which answers through the
 * handler and disconnects after a linger.
 */
#include "http/HttpConnection.h"

#include <QTcpSocket>

namespace {

// True only for a non-empty text whose every byte is a letter, digit or one of the listed marks; a
// space, colon or control byte makes method and header names fail.
bool isToken(const QByteArray& text)
{
    if (text.isEmpty())
        return false;
    for (char c : text) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
            || QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
        if (!ok)
            return false;
    }
    return true;
}

// Compares each comma-separated item, trimmed and case-insensitively, so "Keep-Alive, Upgrade"
// contains "keep-alive"; an empty header value contains nothing.
bool containsToken(const QByteArray& headerValue, QByteArrayView token)
{
    for (const QByteArray& part : headerValue.split(',')) {
        if (part.trimmed().compare(token, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

HttpConnection::HttpConnection(
    QTcpSocket* socket, HttpHandler& handler, const HttpLimits& limits, const HttpUpgrade* upgrade, QObject* parent)
    : QObject(parent)
    , m_socket(socket)
    , m_handler(handler)
    , m_limits(limits)
    , m_upgrade(upgrade)
{
    // Owning the socket makes it die with the connection; handOverForUpgrade undoes this before
    // giving the socket away.
    m_socket->setParent(this);
    m_idleTimer.setSingleShot(true);
    m_idleTimer.setInterval(m_limits.idleTimeoutMs);
    // Single-shot and restarted on every read, so the socket is aborted only after idleTimeoutMs
    // without incoming data.
    connect(&m_idleTimer, &QTimer::timeout, this, [this] { m_socket->abort(); });
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpConnection::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    // An error ends the connection only when it leaves the socket unconnected; otherwise reading
    // goes on.
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        if (m_socket->state() == QAbstractSocket::UnconnectedState)
            deleteLater();
    });
    m_idleTimer.start();
    // Bytes that arrived before readyRead was connected raise no new signal, so one read is queued
    // to pick them up once construction is done.
    if (m_socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &HttpConnection::onReadyRead, Qt::QueuedConnection);
}

void HttpConnection::onReadyRead()
{
    // Any arriving data, even data about to be discarded, counts as activity.
    m_idleTimer.start();
    while (true) {
        switch (m_state) {
        case State::Closing:
            // Incoming bytes are read and dropped so they don't pile up unread in the socket.
            m_socket->readAll();
            return;
        case State::Draining: {
            // The body is consumed first from what the head parse left in the buffer, then from
            // the socket in chunks of at most 1 MiB. For example, 20 MiB declared with 5 MiB
            // already buffered leaves 15 MiB to read. The 413 goes out only when the count reaches
            // zero.
            const qint64 fromBuffer = qMin<qint64>(m_drainLeft, m_buffer.size());
            m_buffer.remove(0, fromBuffer);
            m_drainLeft -= fromBuffer;
            while (m_drainLeft > 0 && m_socket->bytesAvailable() > 0)
                m_drainLeft -= m_socket->read(qMin<qint64>(m_drainLeft, 1024 * 1024)).size();
            if (m_drainLeft > 0)
                return;
            rejectAndClose(413, QStringLiteral("Request body exceeds the allowed size"));
            return;
        }
        case State::Head: {
            // The first request line decides whether the connection stays HTTP; until it is complete
            // nothing is read.
            if (m_upgrade && !m_upgradeChecked && (handOverForUpgrade() || !m_upgradeChecked))
                return;
            // The head is searched for in the whole buffer, including bytes left over from a
            // previous pipelined request.
            m_buffer += m_socket->readAll();
            const qsizetype end = m_buffer.indexOf("\r\n\r\n");
            if (end < 0) {
                // With no terminator yet, the request is refused once the buffer alone passes the
                // limit; otherwise the connection waits for more.
                if (m_buffer.size() > m_limits.maxHeaderBytes)
                    rejectAndClose(431, QStringLiteral("Request headers are too large"));
                return;
            }
            // A terminator found past the limit is refused too. With 64 KiB allowed, a head ending
            // at byte 70000 gets 431 even if it arrived in one read.
            if (end > m_limits.maxHeaderBytes) {
                rejectAndClose(431, QStringLiteral("Request headers are too large"));
                return;
            }
            const QByteArray head = m_buffer.left(end);
            // The 4 terminator bytes go with the head; what follows is body or the next request.
            m_buffer.remove(0, end + 4);
            // On true, parseHead has set Body or Draining and the loop continues there; on false
            // it has already answered and set Closing.
            if (!parseHead(head))
                return;
            break;
        }
        case State::Body:
            m_buffer += m_socket->readAll();
            // A body can't exceed maxBodyBytes here, since larger ones were drained or refused, so
            // waiting for all of it is bounded.
            if (m_buffer.size() < m_bodyLength)
                return;
            m_request.body = m_buffer.left(m_bodyLength);
            m_buffer.remove(0, m_bodyLength);
            dispatch();
            // dispatch sets Closing when the connection isn't kept alive; then the rest of the
            // buffer is never parsed.
            if (m_state == State::Closing)
                return;
            m_state = State::Head;
            // Pipelined requests may already sit in the buffer: parse them without waiting for more.
            if (m_buffer.isEmpty() && m_socket->bytesAvailable() == 0)
                return;
            // Looping back to Head makes it read any bytes still waiting only in the socket.
            break;
        }
    }
}

bool HttpConnection::handOverForUpgrade()
{
    // Peeked, not read: the taker reads the request itself.
    const QByteArray start = m_socket->peek(maxRequestLineBytes);
    const qsizetype lineEnd = start.indexOf("\r\n");
    // A request line with no CRLF that is still shorter than 8 KiB leaves m_upgradeChecked unset,
    // so the next readyRead peeks again and nothing is read meanwhile.
    if (lineEnd < 0 && start.size() < maxRequestLineBytes)
        return false;
    // From here the decision is final. A line with no CRLF within 8 KiB, or anything but a GET of
    // the upgrade path, stays HTTP. The query is ignored, so "GET /push?x=1 HTTP/1.1" still
    // matches "/push".
    m_upgradeChecked = true;
    const QList<QByteArray> requestLine = start.left(lineEnd).split(' ');
    if (lineEnd < 0 || requestLine.size() != 3 || requestLine[0] != "GET"
        || requestLine[1].split('?').first() != m_upgrade->path)
        return false;
    // The socket is detached before being passed on: timer stopped, all its signals to this object
    // cut, parent cleared. Deleting this connection then neither destroys nor reacts to a socket
    // the taker now owns.
    QTcpSocket* socket = m_socket;
    m_idleTimer.stop();
    socket->disconnect(this);
    socket->setParent(nullptr);
    m_upgrade->takeOver(socket);
    deleteLater();
    return true;
}

bool HttpConnection::parseHead(const QByteArray& head)
{
    // Reset so that headers and target from a previous keep-alive request don't carry over.
    m_request = HttpRequest();
    // Splitting on LF and chopping a trailing CR per line accepts both CRLF and bare-LF line
    // endings.
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3 || !isToken(requestLine[0])) {
        rejectAndClose(400, QStringLiteral("Malformed request line"));
        return false;
    }
    const QByteArray& version = requestLine[2];
    if (version != "HTTP/1.1" && version != "HTTP/1.0") {
        rejectAndClose(505, QStringLiteral("Only HTTP/1.0 and HTTP/1.1 are spoken here"));
        return false;
    }
    m_request.method = requestLine[0];
    if (!m_request.setTarget(requestLine[1])) {
        rejectAndClose(400, QStringLiteral("The request target must be a path"));
        return false;
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const qsizetype colon = line.indexOf(':');
        // Lines beginning with whitespace (folded continuations) are refused, as are empty names
        // and names that aren't tokens; a space before the colon makes the name fail isToken.
        if (line.startsWith(' ') || line.startsWith('\t') || colon <= 0 || !isToken(line.left(colon))) {
            rejectAndClose(400, QStringLiteral("Malformed header line"));
            return false;
        }
        m_request.headers.append({ line.left(colon).toLower(), line.mid(colon + 1).trimmed() });
    }

    const QByteArray connection = m_request.header("connection");
    // HTTP/1.1 keeps the connection alive unless Connection lists "close"; HTTP/1.0 closes it
    // unless Connection lists "keep-alive".
    m_keepAlive = version == "HTTP/1.1" ? !containsToken(connection, "close") : containsToken(connection, "keep-alive");

    // Transfer codings are not decoded, so any Transfer-Encoding header is refused rather than
    // framing the body by guesswork.
    if (m_request.hasHeader("transfer-encoding")) {
        rejectAndClose(411, QStringLiteral("Request bodies need a Content-Length"));
        return false;
    }
    m_bodyLength = 0;
    bool lengthSeen = false;
    for (const auto& [name, value] : m_request.headers) {
        if (name != "content-length")
            continue;
        // Only plain digit strings of at most 15 digits are accepted, which keeps toLongLong from
        // overflowing. Repeated Content-Length headers must agree: 10 and 10 pass, but 10 and 12
        // are refused.
        bool ok = !value.isEmpty();
        for (char c : value)
            ok = ok && c >= '0' && c <= '9';
        const qint64 length = ok && value.size() <= 15 ? value.toLongLong() : -1;
        if (length < 0 || (lengthSeen && length != m_bodyLength)) {
            rejectAndClose(400, QStringLiteral("Invalid Content-Length"));
            return false;
        }
        m_bodyLength = length;
        lengthSeen = true;
    }

    const bool expectsContinue = containsToken(m_request.header("expect"), "100-continue");
    // A client waiting for 100 Continue hasn't sent the body, so it is refused at once. Otherwise
    // bodies up to maxDrainBytes are drained before the 413, and larger ones are refused at once.
    if (m_bodyLength > m_limits.maxBodyBytes) {
        if (expectsContinue || m_bodyLength > m_limits.maxDrainBytes) {
            rejectAndClose(413, QStringLiteral("Request body exceeds the allowed size"));
        } else {
            m_state = State::Draining;
            m_drainLeft = m_bodyLength;
        }
        // True only when draining, so onReadyRead loops into Draining; after a refusal the state
        // is Closing and this returns false.
        return m_state == State::Draining;
    }
    // 100 Continue goes out only while part of the body has yet to arrive.
    if (expectsContinue && m_bodyLength > m_buffer.size())
        m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    m_state = State::Body;
    return true;
}

void HttpConnection::dispatch()
{
    // The method's HEAD check keeps the full answer's headers, Content-Length included, but leaves
    // the body off.
    const HttpResponse response = m_handler.handle(m_request);
    write(response, m_request.method == "HEAD");
    if (!m_keepAlive) {
        m_state = State::Closing;
        // Graceful close after the queued answer; Closing discards anything the client sends
        // meanwhile.
        m_socket->disconnectFromHost();
    }
}

void HttpConnection::write(const HttpResponse& response, bool headOnly)
{
    m_socket->write(response.serialize(m_keepAlive, headOnly));
}

void HttpConnection::rejectAndClose(int status, const QString& reason)
{
    // Cleared before writing so the refusal carries "Connection: close"; m_request may be partly
    // filled or left from the previous request.
    m_keepAlive = false;
    write(m_handler.reject(status, reason, m_request), false);
    m_state = State::Closing;
    // Buffered bytes of the refused request are dropped, and Closing makes later reads drop the
    // rest.
    m_buffer.clear();
    // The client may still be sending what was refused. Closing at once would make the arriving bytes
    // reset the connection, and a reset can destroy the answer before the client reads it; so unread
    // bytes are dropped for a moment first.
    QTimer::singleShot(lingerMs, this, [this] { m_socket->disconnectFromHost(); });
}
