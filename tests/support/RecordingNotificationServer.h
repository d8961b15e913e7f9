#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

// A desktop notification server for tests: it takes the name org.freedesktop.Notifications on a
// bus of its own connection, keeps every Notify call, answers with ids as a real server does (the
// replaced id when one is given, else a new one) and lets the test play the user's click
// (ActionInvoked). Leaves the bus when it goes.
class RecordingNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Notification {
        QString appName;
        uint replacesId = 0;
        uint id = 0;
        QString summary;
        QString body;
        QStringList actions;
    };

    explicit RecordingNotificationServer(QObject* parent = nullptr);
    ~RecordingNotificationServer() override;

    // Connects to the bus at the address and takes the name; the reason on failure.
    QString start(const QString& address);

    QList<Notification> notifications() const { return m_notifications; }
    QList<uint> closed() const { return m_closed; }
    // The user clicks the notification with this id (its "default" action, unless another key).
    void click(uint id, const QString& actionKey = QStringLiteral("default"));

public Q_SLOTS:
    uint Notify(const QString& app_name, uint replaces_id, const QString& app_icon, const QString& summary,
        const QString& body, const QStringList& actions, const QVariantMap& hints, int expire_timeout);
    void CloseNotification(uint id);
    QStringList GetCapabilities();
    QString GetServerInformation(QString& vendor, QString& version, QString& spec_version);

Q_SIGNALS:
    void ActionInvoked(uint id, const QString& action_key);
    void NotificationClosed(uint id, uint reason);
    // Not on the bus: for the test to wait on.
    void notified();

private:
    QString m_connectionName;
    QList<Notification> m_notifications;
    QList<uint> m_closed;
    uint m_lastId = 0;
};
