#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A private D-Bus session bus (dbus-daemon) in a temporary directory: no service directories, so
// nothing is ever started on it; only the test's own clients talk there. Ends with the object.
class PrivateSessionBus {
public:
    PrivateSessionBus() = default;
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    // Starts the daemon and reads its address; the reason on failure, else an empty text.
    QString start();
    void stop();

    QString address() const { return m_address; }
    // A folder of the bus's temporary directory, for companions that need one.
    QString path(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QProcess m_bus;
    QString m_address;
};
