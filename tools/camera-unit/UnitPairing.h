#pragma once

#include "CameraUnitOptions.h"
#include "UnitMqttClient.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <optional>

// One side of the pairing exchange on the account's pairing topic, written against the wire:
// - the consumer (the device that entered a code) sends a request every 2 s until the first other
//   device answers; accepted, it acknowledges;
// - the producer (the device that handed out the code) shows the first request of a device, answers
//   it once, and is paired when that device acknowledges an accepted answer.
// Senders are not authenticated: both sides ignore their own echoes and senders without an id, the
// producer listens only to the device it answers, and a declined device is not heard for 4 s, so a
// request already under way does not ask again.
//
// Everything it hears and decides is printed through EventLog.
class UnitPairing : public QObject {
    Q_OBJECT
public:
    using Role = CameraUnitOptions::PairingRole;
    using Answer = CameraUnitOptions::PairingAnswer;
    struct Settings {
        UnitMqttClient::Settings connection;
        QString deviceId;
        QString groupId;
        QString deviceName;
        QString platform;
        Role role = Role::consumer;
        Answer answer = Answer::accept;
        // The producer's code, printed once it listens.
        QString code;
    };

    explicit UnitPairing(Settings settings, QObject* parent = nullptr);
    ~UnitPairing() override;

    void start();
    // The producer's user answers the request shown (the script's {"pairing":"accept"|"decline"}).
    // False when no request waits for an answer.
    bool decide(bool accept);

Q_SIGNALS:
    // The exchange is complete and the pairing connection closed.
    void paired(const QString& peerId);
    void declined();

private:
    QString topic() const;
    void onConnected();
    void onSubscribed();
    void onMessage(const QString& topic, const QByteArray& payload);
    void handleRequest(const QString& sender, const nlohmann::ordered_json& data);
    void handleResponse(const QString& sender, const nlohmann::ordered_json& data);
    void handleAcknowledgement(const QString& sender);
    void ignore(const QString& subtype, const QString& sender, const char* why);
    bool publish(const QString& subtype, const std::optional<QString>& dataText, bool wait = false);
    void finish(const QString& peerId);

    Settings m_settings;
    std::unique_ptr<UnitMqttClient> m_client;
    bool m_listening = false;
    bool m_finished = false;
    // Consumer: the request, every 2 s until a response.
    QTimer m_requestTimer;
    // Producer: the device whose request is shown, and whether it was accepted.
    QString m_peer;
    bool m_accepted = false;
    // Producer: when each declined device was declined.
    std::map<QString, QElapsedTimer> m_declined;
};
