#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <memory>

class MqttActionListener;
class MqttEventBridge;

namespace mqtt {
class async_client;
class connect_options;
} // namespace mqtt

// The unit's own MQTT connection on the Paho asynchronous client: plain (mqtt://) or TLS verified
// against a CA file (mqtts://), with a clean session, reconnecting by itself whenever the broker goes
// away. Paho's callbacks are posted to the event loop through a bridge before they touch anything.
//
// Only bytes and topics pass here; the protocol lives in CameraUnit, so a media (peer connection)
// side can be added next to it without touching the transport.
class UnitMqttClient : public QObject {
    Q_OBJECT
public:
    struct Settings {
        QUrl broker;
        QString caFile;
        QString user;
        QString password;
        QString clientId;
    };

    explicit UnitMqttClient(Settings settings, QObject* parent = nullptr);
    ~UnitMqttClient() override;

    // Connects, and keeps trying every second until the broker accepts.
    void start();
    bool isConnected() const { return m_connected; }

    // The clean session forgets subscriptions; the caller subscribes again after every connected().
    void subscribe(const QStringList& topics);
    void publish(const QString& topic, const QByteArray& payload);
    // Publishes and waits until the broker has the message or the time is up: for the last words
    // before the program ends.
    bool publishAndWait(const QString& topic, const QByteArray& payload, int timeoutMs);
    // Leaves the broker; waits at most timeoutMs.
    void disconnectAndWait(int timeoutMs);

Q_SIGNALS:
    void connected();
    // Every topic of the last subscribe() is confirmed.
    void subscribed();
    void connectionLost();
    void messageArrived(const QString& topic, const QByteArray& payload);

private:
    void attemptConnect();

    Settings m_settings;
    std::shared_ptr<MqttEventBridge> m_bridge;
    std::unique_ptr<mqtt::connect_options> m_options;
    std::unique_ptr<MqttActionListener> m_connectListener;
    std::unique_ptr<MqttActionListener> m_subscribeListener;
    std::unique_ptr<mqtt::async_client> m_client;
    QTimer m_retry;
    bool m_connected = false;
    bool m_stopped = false;
};
