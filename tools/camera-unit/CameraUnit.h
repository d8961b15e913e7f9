#pragma once

#include "BackendSession.h"
#include "CameraUnitOptions.h"
#include "UnitState.h"

#include "messaging/Message.h"
#include "messaging/model/DiscoveryDeviceData.h"
#include "messaging/model/InfoMessageSubtype.h"
#include "messaging/model/StatusMessageSubtype.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <optional>

class AudioLevelSource;
class QTemporaryDir;
class UnitAccount;
class UnitMqttClient;
class UnitPeerConnection;

// A camera unit ("slave") on the group's topics, written against the wire formats: it announces
// itself on the discovery topic (ping when connected, pong to every other device's ping, bye when it
// leaves), reports its status for each of its subjects, applies the controls the station sends and
// answers each with the status a real unit would send, and answers calls to monitor. A station that
// sends it signalling gets a peer connection (UnitPeerConnection) carrying a test picture and tone,
// whose streams the station's audio, video and speakVideo controls switch. Registered at the backend,
// it also records clips of that picture and tone and uploads them, and sends alerts about its
// subjects (UnitAccount), when a script asks.
//
// Everything it hears and does is printed through EventLog, so tests can follow it.
class CameraUnit : public QObject {
    Q_OBJECT
public:
    CameraUnit(CameraUnitOptions options, AudioLevelSource& audio, QObject* parent = nullptr);
    ~CameraUnit() override;

    // The account the unit registered in, when it did: kept for its calls to the backend.
    void setBackendSession(BackendSession session);

    void start();
    // Says bye, leaves the broker and finishes.
    void leave();
    // One command of the scripted mode (see README).
    void runCommand(const nlohmann::ordered_json& command);

    DiscoveryDeviceData announcement() const;

Q_SIGNALS:
    void finished(int exitCode);

private:
    QString prefix() const;
    QString discoveryTopic() const;
    QString subjectTopic(const QString& subjectId, const QString& kind, const QString& subtype) const;
    QStringList topics() const;

    void onConnected();
    void onSubscribed();
    void onMessage(const QString& topic, const QByteArray& payload);
    void onLevel(int level);

    void handleInfo(const Message& message);
    void handleRtc(const Message& message, const std::optional<nlohmann::ordered_json>& data);
    void applyMedia();
    void handleControl(const QString& topic, const Message& message, const std::optional<nlohmann::ordered_json>& data);
    void handleCallToMonitor(const nlohmann::ordered_json& data);
    void applyControl(const QString& subtype, const nlohmann::ordered_json& data, const QString& sender);

    void announce(InfoMessageSubtype subtype);
    void publishEnvelope(
        const QString& topic, const QString& type, const QString& subtype, const std::optional<QString>& dataText);
    void publishStatus(StatusMessageSubtype subtype, const QString& dataText);
    void publishStatusTo(const QString& subjectId, const QString& subtype, const std::optional<QString>& dataText);
    void publishFullStatus(const QStringList& subjectIds);
    void publishCamera();
    void updateActivity(int level);

    // The scripted recordClip and alert: checked at once, finished later (scriptError either way).
    void recordClip(const nlohmann::ordered_json& command);
    void sendAlert(const nlohmann::ordered_json& command);
    // The subject a recordClip or alert names, which the unit must watch, and the account to tell.
    QString commandSubject(const nlohmann::ordered_json& arguments, const char* command) const;
    UnitAccount& account(const char* command) const;
    // status: the HTTP status of a refusal, 0 when there is none.
    static void reportScriptError(const nlohmann::ordered_json& command, const QString& error, int status = 0);

    CameraUnitOptions m_options;
    std::unique_ptr<UnitAccount> m_account;
    // Where recorded clips wait for their upload; made on the first recording.
    std::unique_ptr<QTemporaryDir> m_clipDir;
    int m_clipCount = 0;
    AudioLevelSource& m_audio;
    std::unique_ptr<UnitMqttClient> m_client;
    UnitState m_state;
    bool m_ready = false;
    bool m_isPlaybackActive = false;
    bool m_iceBlocked = false;
    bool m_holdingMedia = false;
    // One peer connection per station that signalled, by the station's device id.
    std::map<QString, std::unique_ptr<UnitPeerConnection>> m_peers;
};
