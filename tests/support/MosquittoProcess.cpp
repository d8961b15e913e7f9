/*
 * Runs a private mosquitto broker over TLS for tests, in a temporary directory. prepare generates
 * the certificates, picks a port, writes a password file and a config; start launches the broker
 * and polls the port until it accepts connections; stop terminates it. Clients are mosquitto_pub
 * and mosquitto_sub processes sharing clientArguments. A test starts a subscriber, waits for its
 * SUBACK, publishes, then collects the framed payloads. settingsFor gives the station MQTT
 * settings that point at this broker.
 */
#include "MosquittoProcess.h"

#include "backend/model/server/ServerSettingsResponse.h"

#include "FreePort.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTcpSocket>
#include <QThread>

#include <pwd.h>
#include <unistd.h>

namespace {

// The broker's config names this user so it keeps running as the test's effective user; "root" is
// used when the lookup fails.
QString currentUserName()
{
    const passwd* entry = getpwuid(geteuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QStringLiteral("root");
}

} // namespace

MosquittoProcess::MosquittoProcess() = default;

MosquittoProcess::~MosquittoProcess()
{
    stop();
}

// Runs once: success sets m_prepared, while a failure leaves it false, so the next call starts
// over.
bool MosquittoProcess::prepare(QString* error)
{
    if (m_prepared)
        return true;
    if (!m_dir.isValid() || !m_ca.generate(error))
        return false;
    // A port chosen by an earlier call that failed later is kept and reused.
    if (m_port == 0)
        m_port = FreePort::pick();
    if (m_port == 0) {
        if (error)
            *error = QStringLiteral("no free port");
        return false;
    }
    const QString passwordFile = m_dir.filePath(QStringLiteral("passwd"));
    QProcess passwd;
    passwd.setProcessChannelMode(QProcess::MergedChannels);
    // -c creates the file anew and -b takes the password from the arguments.
    passwd.start(QStringLiteral("mosquitto_passwd"),
                 {QStringLiteral("-b"), QStringLiteral("-c"), passwordFile, user(), password()});
    // Both a 30 second timeout and a nonzero exit report the tool's merged output.
    if (!passwd.waitForFinished(30000) || passwd.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("mosquitto_passwd: ") + QString::fromLocal8Bit(passwd.readAll());
        return false;
    }
    QFile config(m_dir.filePath(QStringLiteral("mosquitto.conf")));
    if (!config.open(QIODevice::WriteOnly)) {
        if (error)
            *error = config.errorString();
        return false;
    }
    // When the test runs as root, mosquitto would otherwise switch to its own user and lose the
    // files of this directory.
    const QString text = QStringLiteral("user %1\n"
                                        "persistence false\n"
                                        "log_dest stderr\n"
                                        "log_type all\n"
                                        "listener %2 127.0.0.1\n"
                                        "cafile %3\n"
                                        "certfile %4\n"
                                        "keyfile %5\n"
                                        "allow_anonymous false\n"
                                        "password_file %6\n")
                             .arg(currentUserName())
                             .arg(m_port)
                             .arg(m_ca.caCertificateFile(), m_ca.serverCertificateFile(), m_ca.serverKeyFile(),
                                  passwordFile);
    config.write(text.toUtf8());
    config.close();
    m_prepared = true;
    return true;
}

// waitForStarted only proves the program launched; readiness is decided by a TCP connect below.
bool MosquittoProcess::start(QString* error)
{
    if (!prepare(error))
        return false;
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setStandardOutputFile(m_dir.filePath(QStringLiteral("mosquitto.log")), QIODevice::Append);
    m_process.start(QStringLiteral("mosquitto"), {QStringLiteral("-c"), m_dir.filePath(QStringLiteral("mosquitto.conf"))});
    if (!m_process.waitForStarted(10000)) {
        if (error)
            *error = QStringLiteral("mosquitto: ") + m_process.errorString();
        return false;
    }
    // Each round tries a 200 ms connect and then sleeps 50 ms, so the port is probed about every
    // 250 ms for up to 10 s. A broker that exits ends the loop at once.
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (m_process.state() != QProcess::Running)
            break;
        QTcpSocket probe;
        probe.connectToHost(QStringLiteral("127.0.0.1"), m_port);
        if (probe.waitForConnected(200))
            return true;
        QThread::msleep(50);
    }
    // The broker's merged output goes to this file, so the error carries its own account of why it
    // failed.
    if (error) {
        QFile log(m_dir.filePath(QStringLiteral("mosquitto.log")));
        log.open(QIODevice::ReadOnly);
        *error = QStringLiteral("mosquitto did not start listening: ") + QString::fromLocal8Bit(log.readAll());
    }
    // A broker that started but never listened is not left running.
    stop();
    return false;
}

// Sends a terminate request and waits 5 s, then kills it and waits another 5 s; the destructor
// relies on this.
void MosquittoProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool MosquittoProcess::isRunning() const
{
    return m_process.state() == QProcess::Running;
}

// TLS checks the broker against the CA only, with no client certificate, using MQTT 3.1.1 at QoS
// 1.
QStringList MosquittoProcess::clientArguments() const
{
    return {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(m_port),
            QStringLiteral("--cafile"), m_ca.caCertificateFile(), QStringLiteral("-u"), user(), QStringLiteral("-P"),
            password(), QStringLiteral("-V"), QStringLiteral("mqttv311"), QStringLiteral("-q"), QStringLiteral("1")};
}

// The payload goes through a file with -f, so any bytes arrive unchanged; each call truncates the
// same payload.bin.
bool MosquittoProcess::publish(const QString& topic, const QByteArray& payload, QString* error) const
{
    QFile file(m_dir.filePath(QStringLiteral("payload.bin")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    file.write(payload);
    file.close();
    QProcess publisher;
    publisher.setProcessChannelMode(QProcess::MergedChannels);
    publisher.start(QStringLiteral("mosquitto_pub"),
                    clientArguments() + QStringList{QStringLiteral("-t"), topic, QStringLiteral("-f"), file.fileName()});
    if (!publisher.waitForFinished(15000) || publisher.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("mosquitto_pub: ") + QString::fromLocal8Bit(publisher.readAll());
        return false;
    }
    return true;
}

// Returns without waiting. -C makes the subscriber exit after count messages, -F frames each one
// for waitForPayloads, and -d prints the SUBACK line that waitForSubscribed looks for.
std::unique_ptr<QProcess> MosquittoProcess::startSubscriber(const QString& topic, int count) const
{
    auto subscriber = std::make_unique<QProcess>();
    // Line-buffered, so the SUBACK line shows while the subscriber is still waiting for payloads.
    subscriber->start(QStringLiteral("stdbuf"),
                      QStringList{QStringLiteral("-oL"), QStringLiteral("mosquitto_sub")} + clientArguments() + QStringList{QStringLiteral("-t"), topic, QStringLiteral("-C"),
                                                      QString::number(count), QStringLiteral("-F"),
                                                      QStringLiteral("<<<%t>>>%p<<<end>>>"), QStringLiteral("-d")});
    return subscriber;
}

bool MosquittoProcess::waitForSubscribed(QProcess& subscriber, int timeoutMs)
{
    // With -d the debug lines go to stdout before any payload; SUBACK means the broker has it.
    const QDeadlineTimer deadline(timeoutMs);
    QByteArray seen;
    while (!deadline.hasExpired()) {
        // peek leaves the output unread, so waitForPayloads still sees everything from the start.
        if (subscriber.waitForReadyRead(100)) {
            seen += subscriber.peek(subscriber.bytesAvailable());
            if (seen.contains("SUBACK"))
                return true;
        }
        // A subscriber that has exited, for example after a refused connection, ends the wait with
        // false.
        if (subscriber.state() == QProcess::NotRunning)
            return false;
    }
    return false;
}

QList<MosquittoProcess::Received> MosquittoProcess::waitForPayloads(QProcess& subscriber, int timeoutMs)
{
    // Whether the subscriber exits after its count or the timeout passes, whatever arrived is
    // parsed.
    subscriber.waitForFinished(timeoutMs);
    // Each publication is framed as <<<topic>>>payload<<<end>>> among the debug lines.
    const QByteArray output = subscriber.readAllStandardOutput();
    QList<Received> received;
    qsizetype from = 0;
    while (true) {
        // For "<<<t>>>xy<<<end>>>", begin is 0 and topicEnd is 4, giving topic "t". end is 9,
        // giving payload "xy". from becomes 18, because "<<<end>>>" is 9 characters long.
        const qsizetype begin = output.indexOf("<<<", from);
        const qsizetype topicEnd = begin < 0 ? -1 : output.indexOf(">>>", begin + 3);
        const qsizetype end = topicEnd < 0 ? -1 : output.indexOf("<<<end>>>", topicEnd + 3);
        // An unclosed or partial frame at the tail stops parsing, and it is dropped.
        if (end < 0)
            break;
        received.append(Received{QString::fromUtf8(output.mid(begin + 3, topicEnd - begin - 3)),
                                 output.mid(topicEnd + 3, end - topicEnd - 3)});
        from = end + 9;
    }
    return received;
}

// otherPassword replaces the broker's password, and a given subjectId also makes the device the
// master; without one the role keeps its default.
MqttSettings MosquittoProcess::settingsFor(const QString& deviceId, const QString& groupId,
    std::optional<QString> subjectId, std::optional<QString> otherPassword) const
{
    auto server = std::make_shared<ServerSettingsResponse>();
    // The host is "localhost" with the broker's port in the second port field; 1883 fills the
    // first.
    server->mqttServer = Server { QStringLiteral("localhost"), otherPassword.value_or(password()), 1883, int(m_port),
        user(), std::nullopt, std::nullopt };
    MqttSettings settings;
    settings.serverSettings = server;
    settings.deviceId = deviceId;
    settings.groupId = groupId;
    settings.appVersion = QStringLiteral("1.0.0");
    if (subjectId) {
        settings.subjectId = subjectId;
        settings.role = DeviceRole::master;
    }
    return settings;
}
