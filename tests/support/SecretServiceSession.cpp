#include "SecretServiceSession.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

namespace {

// A session bus that only lets clients talk to each other: no service activation, so nothing but
// the keyring started below can take the secret service's name.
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

bool secretServiceIsOnBus(const QString& address)
{
    QProcess query;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    query.setProcessEnvironment(environment);
    query.start(QStringLiteral("dbus-send"),
        { QStringLiteral("--session"), QStringLiteral("--print-reply"), QStringLiteral("--dest=org.freedesktop.DBus"),
            QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
            QStringLiteral("string:org.freedesktop.secrets") });
    if (!query.waitForFinished(10000))
        return false;
    return query.readAllStandardOutput().contains("boolean true");
}

} // namespace

SecretServiceSession::~SecretServiceSession()
{
    stop();
}

QString SecretServiceSession::start(bool withKeyring)
{
    if (!m_dir.isValid())
        return QStringLiteral("no temporary directory");
    const QString socket = m_dir.filePath(QStringLiteral("bus"));
    const QString configPath = m_dir.filePath(QStringLiteral("bus.conf"));
    QFile config(configPath);
    if (!config.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write the bus configuration");
    config.write(QString::fromLatin1(kBusConfig).arg(socket).toUtf8());
    config.close();

    m_bus.start(QStringLiteral("dbus-daemon"),
        { QStringLiteral("--config-file=") + configPath, QStringLiteral("--nofork"),
            QStringLiteral("--print-address=1") });
    if (!m_bus.waitForStarted(10000))
        return QStringLiteral("dbus-daemon does not start: ") + m_bus.errorString();
    while (!m_bus.canReadLine()) {
        if (!m_bus.waitForReadyRead(10000))
            return QStringLiteral("dbus-daemon prints no address: ")
                + QString::fromLocal8Bit(m_bus.readAllStandardError());
    }
    m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
    if (!withKeyring) {
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
        return QString();
    }

    // The keyring keeps its files under the test's own HOME and its sockets in a private runtime
    // directory; --unlock creates the login keyring with the password read from stdin.
    const QString runtime = m_dir.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    m_keyring.setProcessEnvironment(environment);
    m_keyring.start(QStringLiteral("gnome-keyring-daemon"),
        { QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets") });
    if (!m_keyring.waitForStarted(10000))
        return QStringLiteral("gnome-keyring-daemon does not start: ") + m_keyring.errorString();
    // Nothing spins an event loop here: the password goes out now, and stdin closes once it has.
    m_keyring.write("test-password");
    m_keyring.waitForBytesWritten(10000);
    m_keyring.closeWriteChannel();

    // Not a timing check: the keyring needs a moment to claim its name, and the bound only keeps a
    // broken installation from hanging the test.
    const QDeadlineTimer deadline(30000);
    while (!secretServiceIsOnBus(m_address)) {
        if (deadline.hasExpired() || m_keyring.state() != QProcess::Running)
            return QStringLiteral("the secret service does not appear on the bus: ")
                + QString::fromLocal8Bit(m_keyring.readAllStandardError());
        QThread::msleep(50);
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
    return QString();
}

void SecretServiceSession::stop()
{
    for (QProcess* process : { &m_keyring, &m_bus }) {
        if (process->state() == QProcess::NotRunning)
            continue;
        process->terminate();
        if (!process->waitForFinished(10000)) {
            process->kill();
            process->waitForFinished(10000);
        }
    }
}
