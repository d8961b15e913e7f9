/*
 * Owns one listening server, a plain QTcpServer or a QSslServer chosen when listen is called. Each
 * accepted socket becomes an HttpConnection parented to this object, sharing the handler, the
 * limits and the upgrade if one was set.
 */
#include "http/HttpServer.h"

#include "http/HttpConnection.h"

#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>

HttpServer::HttpServer(HttpHandler& handler, const HttpLimits& limits, QObject* parent)
    : QObject(parent)
    , m_handler(handler)
    , m_limits(limits)
{ }

HttpServer::~HttpServer() = default;

bool HttpServer::listen(
    const QHostAddress& address, quint16 port, const std::optional<QSslConfiguration>& tls, QString* error)
{
    if (tls) {
        auto sslServer = std::make_unique<QSslServer>();
        sslServer->setSslConfiguration(*tls);
        // A client that opens a connection and never finishes the handshake must not hold it forever.
        sslServer->setHandshakeTimeout(10 * 1000);
        m_server = std::move(sslServer);
    } else {
        m_server = std::make_unique<QTcpServer>();
    }
    // A QSslServer makes a socket pending only after its handshake has finished, so connections
    // get sockets ready for HTTP.
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, &HttpServer::acceptPending);
    if (!m_server->listen(address, port)) {
        if (error)
            *error = m_server->errorString();
        return false;
    }
    return true;
}

quint16 HttpServer::port() const
{
    // 0 until a server exists; after listening on port 0 this reports the port actually bound.
    return m_server ? m_server->serverPort() : 0;
}

void HttpServer::acceptPending()
{
    // Every pending socket is taken in one go, since one signal may stand for several connections.
    while (QTcpSocket* socket = m_server->nextPendingConnection())
        new HttpConnection(socket, m_handler, m_limits, m_upgrade ? &*m_upgrade : nullptr, this);
}
