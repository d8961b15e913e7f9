#pragma once

#include "TestCertificateAuthority.h"

#include "messaging/MqttSettings.h"

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A mosquitto broker as a child process of a test: one TLS listener on 127.0.0.1 with a server
// certificate of a throw-away authority, clients authenticated by a password file. It can be stopped
// and started again on the same port, as a broker restart. Stopped when the object goes.
class MosquittoProcess {
public:
    MosquittoProcess();
    ~MosquittoProcess();
    MosquittoProcess(const MosquittoProcess&) = delete;
    MosquittoProcess& operator=(const MosquittoProcess&) = delete;

    // Generates the authority and configuration on the first call, then starts the broker and waits
    // until it accepts connections. port 0 picks a free one the first time and keeps it after.
    bool start(QString* error = nullptr);
    void stop();
    bool isRunning() const;

    quint16 port() const { return m_port; }
    QString user() const { return QStringLiteral("station"); }
    QString password() const { return QStringLiteral("station-secret"); }
    QString caFile() const { return m_ca.caCertificateFile(); }
    const TestCertificateAuthority& certificates() const { return m_ca; }

    // What a station with this device id in this group needs to reach the broker: the group's
    // settings, or a subject session's (role master) with a subject; another password to be refused.
    MqttSettings settingsFor(const QString& deviceId, const QString& groupId,
        std::optional<QString> subjectId = std::nullopt, std::optional<QString> password = std::nullopt) const;

    // Publishes as a camera unit would, from a separate process (mosquitto_pub). True on success.
    bool publish(const QString& topic, const QByteArray& payload, QString* error = nullptr) const;

    // Starts a separate subscriber process (mosquitto_sub) that takes the next `count` payloads;
    // waitForPayloads then collects them byte for byte.
    std::unique_ptr<QProcess> startSubscriber(const QString& topic, int count) const;
    // True once the subscriber process has subscribed (it says so with -d).
    static bool waitForSubscribed(QProcess& subscriber, int timeoutMs = 10000);
    struct Received {
        QString topic;
        QByteArray payload;
    };
    static QList<Received> waitForPayloads(QProcess& subscriber, int timeoutMs = 10000);

private:
    bool prepare(QString* error);
    QStringList clientArguments() const;

    TestCertificateAuthority m_ca;
    QTemporaryDir m_dir;
    bool m_prepared = false;
    quint16 m_port = 0;
    QProcess m_process;
};
