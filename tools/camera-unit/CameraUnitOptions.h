#pragma once

#include "backend/model/monitoring/Camera.h"
#include "messaging/model/MonitoringRejectionReason.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

class QCoreApplication;

// Everything the command line decides about one simulated camera unit.
struct CameraUnitOptions {
    // Broker: mqtt://HOST:PORT (plain) or mqtts://HOST:PORT (TLS, verified against caFile).
    QUrl broker;
    QString caFile;
    QString user;
    QString password;

    QString groupId;
    QString deviceId;
    QString name;
    QStringList subjectIds;
    QString coreVersion;
    QString appVersion;
    QString platform;

    // How a call to monitor is answered: absent starts monitoring, a reason refuses with it.
    std::optional<MonitoringRejectionReason> callRejection;

    // The sound the unit measures: a GStreamer source description, or the built-in synthetic curve.
    QString audioSource;
    bool syntheticAudio = false;
    int audioIntervalMs = 1000;

    QList<Camera> cameras;
    int batteryLevel = 80;
    QString batteryState;
    QString connectivity;

    // The picture's codec towards stations, "VP8" or "H264", and the addresses ICE gathers on.
    QString videoCodec;
    QStringList iceAddresses;

    // Commands as JSON lines on standard input.
    bool script = false;
    // With script: the end of standard input ends the unit (its parent, a test, has gone).
    bool endWithInput = false;

    // Loudness of the 440 Hz tone sent to stations, 0 to 1; 0 is digital silence, still sent in packets.
    double toneVolume = 0.4;

    // Registration at the development backend: root URL, API key and a pairing code of the account.
    QUrl backend;
    QString apiKey;
    QString pairingCode;

    // After registering, the unit may pair with another device of the account on its pairing topic:
    // as the device that enters a code (consumer) or the one that hands it out (producer). Without a
    // role it joins silently with --pairing-code.
    enum class PairingRole { none, consumer, producer };
    PairingRole pairingRole = PairingRole::none;
    // How the producer answers a request: at once, or as a {"pairing":…} script command says.
    enum class PairingAnswer { accept, decline, script };
    PairingAnswer pairingAnswer = PairingAnswer::accept;

    // Reads the program's arguments; on a mistake fills error and gives nothing.
    static std::optional<CameraUnitOptions> parse(const QCoreApplication& application, QString* error);
};
