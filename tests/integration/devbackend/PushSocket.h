#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSslConfiguration>
#include <QUrl>
#include <QWebSocket>

// A client of the backend's push channel for tests: a websocket that trusts the test certificate
// authority, keeping the frames it receives in order until a test takes them.
class PushSocket : public QObject {
    Q_OBJECT
public:
    PushSocket(const QUrl& url, const QSslConfiguration& ssl);

    // Connects and waits for the connection; false when it does not open within a few seconds.
    bool open();
    // Closes and waits until the backend saw the connection end.
    void close();
    bool isOpen() const { return m_socket.state() == QAbstractSocket::ConnectedState; }

    void send(const QJsonObject& frame);
    void sendText(const QString& text);
    void sendBinary(const QByteArray& data);
    // Says hello (with the token, when given) and answers the token the backend issued; empty when no
    // token frame came.
    QString hello(const QString& token = QString());
    // The next frame not yet taken, waiting for it up to the timeout; an empty object when none came.
    QJsonObject next(int timeoutMs = 5000);
    // The next frame, which must be a message: acknowledges it and answers its "data".
    QJsonObject takeMessage(QJsonObject* frame = nullptr);
    // True when no frame arrives within the time.
    bool staysQuiet(int ms = 300);
    // Whether the test-control listing "push_registrations" shows the token's subscription to the
    // topic in effect.
    static bool isActive(const QJsonObject& registrations, const QString& token, const QString& topic);

private:
    QUrl m_url;
    QWebSocket m_socket;
    QList<QJsonObject> m_frames;
};
