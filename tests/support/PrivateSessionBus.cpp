/*
 * Runs dbus-daemon in the foreground with a configuration written into the object's temporary
 * directory, and keeps the address the daemon prints. start must succeed before address() means
 * anything.
 */
#include "PrivateSessionBus.h"

#include <QFile>

namespace {

// A session bus that only lets clients talk to each other: no service activation.
constexpr char kBusConfig[] = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

} // namespace

PrivateSessionBus::~PrivateSessionBus()
{
    stop();
}

QString PrivateSessionBus::start()
{
    if (!m_dir.isValid())
        return QStringLiteral("no temporary directory");
    const QString socket = m_dir.filePath(QStringLiteral("bus"));
    const QString configPath = m_dir.filePath(QStringLiteral("bus.conf"));
    QFile config(configPath);
    if (!config.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write the bus configuration");
    // %1 becomes the socket path inside the temporary directory, so the bus lives and dies with
    // it.
    config.write(QString::fromLatin1(kBusConfig).arg(socket).toUtf8());
    config.close();

    // --print-address=1 writes the address to standard output, which is read below.
    m_bus.start(QStringLiteral("dbus-daemon"),
        { QStringLiteral("--config-file=") + configPath, QStringLiteral("--nofork"),
            QStringLiteral("--print-address=1") });
    if (!m_bus.waitForStarted(10000))
        return QStringLiteral("dbus-daemon does not start: ") + m_bus.errorString();
    // Waits in 10-second steps until a whole line has arrived; a step with no output gives up and
    // reports stderr.
    while (!m_bus.canReadLine()) {
        if (!m_bus.waitForReadyRead(10000))
            return QStringLiteral("dbus-daemon prints no address: ")
                + QString::fromLocal8Bit(m_bus.readAllStandardError());
    }
    m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
    return QString();
}

void PrivateSessionBus::stop()
{
    // stop returns early when the daemon is not running, so calling it again from the destructor
    // does nothing.
    if (m_bus.state() == QProcess::NotRunning)
        return;
    m_bus.terminate();
    // A daemon that ignores SIGTERM for 10 seconds is killed.
    if (!m_bus.waitForFinished(10000)) {
        m_bus.kill();
        m_bus.waitForFinished(10000);
    }
}
