#pragma once

#include "http/HttpHandler.h"
#include "http/HttpLimits.h"
#include "http/HttpRequest.h"
#include "http/HttpUpgrade.h"

#include <QObject>
#include <QTimer>

class QTcpSocket;

// One client connection speaking HTTP/1.1: reads requests one after another (keep-alive and pipelined
// requests alike), hands each to the handler and writes the answer. Bodies need a Content-Length;
// nothing a client sends makes it hold more than the limits allow.
class HttpConnection : public QObject {
    Q_OBJECT
public:
    // With an upgrade, a first request that asks for its path is handed over unread.
    HttpConnection(QTcpSocket* socket, HttpHandler& handler, const HttpLimits& limits, const HttpUpgrade* upgrade,
        QObject* parent = nullptr);

private:
    enum class State { Head, Body, Draining, Closing };
    static constexpr int lingerMs = 1000;
    static constexpr qint64 maxRequestLineBytes = 8 * 1024;

    void onReadyRead();
    // Before the first request is read: hands the connection over when that request asks for the
    // upgrade path. False when the connection stays HTTP or the request line is still incomplete.
    bool handOverForUpgrade();
    // Reads the request line and headers at the front of the buffer; false when the connection must
    // stop reading (the request was refused).
    bool parseHead(const QByteArray& head);
    void dispatch();
    void write(const HttpResponse& response, bool headOnly);
    void rejectAndClose(int status, const QString& reason);

    QTcpSocket* m_socket;
    HttpHandler& m_handler;
    HttpLimits m_limits;
    const HttpUpgrade* m_upgrade;
    bool m_upgradeChecked = false;
    QByteArray m_buffer;
    State m_state = State::Head;
    HttpRequest m_request;
    qint64 m_bodyLength = 0;
    qint64 m_drainLeft = 0;
    bool m_keepAlive = true;
    QTimer m_idleTimer;
};
