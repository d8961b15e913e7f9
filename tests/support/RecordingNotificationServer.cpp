/*
 * Implements the freedesktop notification interface on a QObject exported over a private
 * connection. It records Notify and CloseNotification calls for the test and sends the interface's
 * signals when the test acts as the user.
 */
#include "RecordingNotificationServer.h"

#include <QDBusConnectionInterface>
#include <QUuid>

RecordingNotificationServer::RecordingNotificationServer(QObject* parent)
    : QObject(parent)
    , m_connectionName(QStringLiteral("recording-notifications-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{ }

RecordingNotificationServer::~RecordingNotificationServer()
{
    QDBusConnection::disconnectFromBus(m_connectionName);
}

QString RecordingNotificationServer::start(const QString& address)
{
    QDBusConnection bus = QDBusConnection::connectToBus(address, m_connectionName);
    if (!bus.isConnected())
        return QStringLiteral("no bus at ") + address + QStringLiteral(": ") + bus.lastError().message();
    // The object is registered before the well-known name is taken, so a client that sees the name
    // can already call it.
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals))
        return QStringLiteral("cannot register the server object");
    if (!bus.registerService(QStringLiteral("org.freedesktop.Notifications")))
        return QStringLiteral("cannot take the name: ") + bus.lastError().message();
    return QString();
}

void RecordingNotificationServer::click(uint id, const QString& actionKey)
{
    Q_EMIT ActionInvoked(id, actionKey);
}

uint RecordingNotificationServer::Notify(const QString& app_name, uint replaces_id, const QString&,
    const QString& summary, const QString& body, const QStringList& actions, const QVariantMap&, int)
{
    // With replaces_id 0, calls get 1, 2, 3 in turn. A call with replaces_id 5 returns 5 and
    // leaves the counter as it was.
    const uint id = replaces_id != 0 ? replaces_id : ++m_lastId;
    m_notifications.append({ app_name, replaces_id, id, summary, body, actions });
    Q_EMIT notified();
    return id;
}

void RecordingNotificationServer::CloseNotification(uint id)
{
    m_closed.append(id);
    // Reason 3 is the notification specification's code for a notification closed by a
    // CloseNotification call.
    Q_EMIT NotificationClosed(id, 3);
}

QStringList RecordingNotificationServer::GetCapabilities()
{
    return { QStringLiteral("actions"), QStringLiteral("body") };
}

// The three reference parameters become extra D-Bus output arguments after the returned server
// name.
QString RecordingNotificationServer::GetServerInformation(QString& vendor, QString& version, QString& spec_version)
{
    vendor = QStringLiteral("wimsy-tests");
    version = QStringLiteral("1");
    spec_version = QStringLiteral("1.2");
    return QStringLiteral("recording");
}
