#pragma once

#include "http/HttpHandler.h"
#include "http/HttpLimits.h"
#include "http/HttpUpgrade.h"

#include <QHostAddress>
#include <QObject>
#include <QSslConfiguration>

#include <memory>
#include <optional>

class QTcpServer;

// Accepts connections, plain or TLS, and gives each its own HttpConnection.
class HttpServer : public QObject {
    Q_OBJECT
public:
    HttpServer(HttpHandler& handler, const HttpLimits& limits, QObject* parent = nullptr);
    ~HttpServer() override;

    // TLS when a configuration is given. Returns false with the reason in error.
    bool listen(const QHostAddress& address, quint16 port, const std::optional<QSslConfiguration>& tls, QString* error);
    quint16 port() const;
    // Connections whose first request is a GET of this path are handed over instead of served.
    void setUpgrade(const HttpUpgrade& upgrade) { m_upgrade = upgrade; }

private:
    void acceptPending();

    HttpHandler& m_handler;
    HttpLimits m_limits;
    std::optional<HttpUpgrade> m_upgrade;
    std::unique_ptr<QTcpServer> m_server;
};
