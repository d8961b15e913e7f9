#pragma once

#include "PrivateSessionBus.h"

#include <QProcess>
#include <QString>

// A private D-Bus session with a gnome-keyring secret service on it, unlocked with a test password,
// for the tests of the secret-service backend. It never touches the user's own session: the bus
// lives in a temporary directory, starts no other service, and both processes end with the object.
class SecretServiceSession {
public:
    SecretServiceSession() = default;
    ~SecretServiceSession();
    SecretServiceSession(const SecretServiceSession&) = delete;
    SecretServiceSession& operator=(const SecretServiceSession&) = delete;

    // Starts both processes and waits until the secret service has its name on the bus. On success
    // DBUS_SESSION_BUS_ADDRESS of this process points at the private bus. Returns the reason on failure.
    QString start();
    void stop();

    QString address() const { return m_address; }

private:
    PrivateSessionBus m_bus;
    QProcess m_keyring;
    QString m_address;
};
