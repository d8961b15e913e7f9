#pragma once

#include <QLocalServer>
#include <QObject>
#include <QVariantMap>

#include <optional>

// One station per installation: the first launch listens on a local socket that only its user may
// open, at a full path in the runtime directory named after a hash of the configuration directory
// (so stations with their own HOME run side by side). A later launch hands its request to the
// running one and ends: raise the window, or take a remote notification.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // The socket's path for the configuration directory of this process.
    static QString serverPath();

    // Hands the request to the running station; true when one took it.
    static bool sendToRunning(const std::optional<QVariantMap>& remoteNotification, int timeoutMs = 5000);

    // Becomes the running station; false (logged) when the socket cannot be made.
    bool listen();

Q_SIGNALS:
    // A later launch asked for the window.
    void raiseRequested();
    // A later launch handed over a remote notification.
    void remoteNotificationReceived(const QVariantMap& userInfo);

private:
    void onNewConnection();

    QLocalServer m_server;
};
