#pragma once

#include "backend/push/PushMessaging.h"

#include <QObject>
#include <QSslConfiguration>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

#include <memory>

class PreferenceStore;

// The station's push client: one websocket to the backend's push channel, JSON text frames. On
// every connection it says hello with the stored token, hears the token it is to use (handed to
// the token handler), subscribes every topic it holds, and then receives messages, each
// acknowledged once the message handler finished with it. A lost connection is tried again after 1 s,
// doubling to 60 s (±20 %), and at once when the network comes back; a ping every 30 s without a
// pong within 10 s counts as lost.
//
// Without a URL, or before start, it only keeps its topics.
class PushChannel : public QObject, public PushMessaging {
    Q_OBJECT
public:
    struct Options {
        QUrl url;
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        int firstRetryMs = 1000;
        int maximumRetryMs = 60000;
        int pingIntervalMs = 30000;
        int pongTimeoutMs = 10000;
    };

    // Keeps topics only: nowhere to connect to.
    PushChannel();
    explicit PushChannel(Options options, std::shared_ptr<PreferenceStore> preferences = {}, QObject* parent = nullptr);
    ~PushChannel() override;

    // WIMSY_PUSH_URL, or the backend root as ws/wss with the path "push".
    static QUrl defaultUrl(const QString& baseUrl);

    QCoro::Task<void> subscribeToTopic(QString topic) override;
    QCoro::Task<void> unsubscribeFromTopic(QString topic) override;
    void start(TokenHandler onToken, MessageHandler onMessage) override;
    // Closes the connection and tries no more.
    void stop();

    // The subscribed topics, in the order they were first subscribed.
    QStringList topics() const { return m_topics; }
    // Whether a connection said hello and heard its token.
    bool isReady() const { return m_ready; }
    // The next wait before a new connection, in milliseconds (before the ±20 %).
    int retryDelayMs() const { return m_retryDelayMs; }

Q_SIGNALS:
    void readyChanged(bool ready);

private:
    void open();
    void onConnected();
    void onDisconnected();
    void onText(const QString& text);
    void onPongTimeout();
    void retryLater();
    void onNetworkBack();
    void send(const QJsonObject& frame);
    QCoro::Task<void> sayHello();
    QCoro::Task<void> deliver(QString id, QString topic, QVariantMap data);
    void setReady(bool ready);

    Options m_options;
    std::shared_ptr<PreferenceStore> m_preferences;
    TokenHandler m_onToken;
    MessageHandler m_onMessage;
    QWebSocket m_socket;
    QTimer m_retry;
    QTimer m_ping;
    QTimer m_pongTimeout;
    QStringList m_topics;
    // Ids of the messages handled lately: a message sent again before its ack arrived counts once.
    QStringList m_handled;
    int m_retryDelayMs = 0;
    bool m_started = false;
    bool m_ready = false;
};
