#include "SecretServiceSession.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

namespace {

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

QString SecretServiceSession::start()
{
    if (const QString failure = m_bus.start(); !failure.isEmpty())
        return failure;
    m_address = m_bus.address();

    // The keyring keeps its files under the test's own HOME and its sockets in a private runtime
    // directory; --unlock creates the login keyring with the password read from stdin.
    const QString runtime = m_bus.path(QStringLiteral("runtime"));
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
    if (m_keyring.state() != QProcess::NotRunning) {
        m_keyring.terminate();
        if (!m_keyring.waitForFinished(10000)) {
            m_keyring.kill();
            m_keyring.waitForFinished(10000);
        }
    }
    m_bus.stop();
}
