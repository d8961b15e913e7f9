#pragma once

#include <QOAuthHttpServerReplyHandler>

// The browser's way back to the station: an HTTP listener on 127.0.0.1 only, at a port the system
// picks, whose address is the redirect "http://127.0.0.1:PORT/". It also reports a refused token
// request, which the OAuth flow would only log.
class LoopbackReplyHandler : public QOAuthHttpServerReplyHandler {
    Q_OBJECT
public:
    explicit LoopbackReplyHandler(QObject* parent = nullptr);

    QString callback() const override;

Q_SIGNALS:
    // The token endpoint answered with an error or could not be reached.
    void tokenRequestFailed(const QString& reason);

protected:
    void networkReplyFinished(QNetworkReply* reply) override;

private:
    // Kept: the listener closes once the browser has come back, but the token request still names
    // the same redirect.
    quint16 m_port = 0;
};
