#include "core/platform/PlatformHelperOthers.h"

#include "core/log/CoreLogger.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLocale>
#include <QPointer>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kConnectionName = QStringLiteral("wimsy-notifications");
// A click on the notification's body; the empty label keeps servers from drawing a button.
const QString kDefaultAction = QStringLiteral("default");

} // namespace

PlatformHelperOthers::PlatformHelperOthers()
    : m_bus(kConnectionName)
{ }

PlatformHelperOthers::~PlatformHelperOthers() = default;

void PlatformHelperOthers::initLocalNotificationsPlugin(TapHandler onTap)
{
    m_onTap = std::move(onTap);
    m_shownId = 0;
    m_shownPayload.clear();
    m_warned = false;
    // A connection of its own, opened now: the session bus's address is read at this moment.
    QDBusConnection::disconnectFromBus(kConnectionName);
    // The address as it is now (the bus library keeps the first one it read for good).
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    m_bus = address.isEmpty() ? QDBusConnection::connectToBus(QDBusConnection::SessionBus, kConnectionName)
                              : QDBusConnection::connectToBus(address, kConnectionName);
    if (!m_bus.isConnected()) {
        warnOnce(QStringLiteral("no session bus"));
        return;
    }
    m_bus.connect(
        kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this, SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
        SLOT(onNotificationClosed(uint, uint)));
}

void PlatformHelperOthers::showLocalNotification(int, const QString& title, const QString& payload, const QString& body)
{
    if (!m_bus.isConnected()) {
        warnOnce(QStringLiteral("no session bus"));
        return;
    }
    // The station shows one notification at a time: the new one takes the place of the one before.
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    call << QStringLiteral("Wimsy Lite") << m_shownId << QString() << title << body
         << QStringList { kDefaultAction, QString() } << QVariantMap() << int(-1);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, payload](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<uint> reply = *finished;
        if (reply.isError()) {
            warnOnce(reply.error().message());
            return;
        }
        m_shownId = reply.value();
        m_shownPayload = payload;
    });
}

void PlatformHelperOthers::cancelLocalNotifications()
{
    if (!m_bus.isConnected() || m_shownId == 0)
        return;
    QDBusMessage call
        = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("CloseNotification"));
    call << m_shownId;
    // No answer is awaited: this also runs while the program ends.
    call.setAutoStartService(false);
    m_bus.send(call);
    m_shownId = 0;
    m_shownPayload.clear();
}

void PlatformHelperOthers::onActionInvoked(uint id, const QString& actionKey)
{
    // The server tells every client about every click; only our own notification counts.
    if (id == 0 || id != m_shownId || actionKey != kDefaultAction)
        return;
    if (m_onTap)
        m_onTap(m_shownPayload);
}

void PlatformHelperOthers::onNotificationClosed(uint id, uint)
{
    // The id stays: the next notification still asks to replace it (a server that reuses ids does
    // so safely), but a closed one can no longer be clicked.
    if (id == m_shownId)
        m_shownPayload.clear();
}

void PlatformHelperOthers::warnOnce(const QString& reason)
{
    if (m_warned)
        return;
    m_warned = true;
    CoreLogger::warning(LogType::flow, QStringLiteral("Desktop notifications unavailable: ") + reason);
}

QString PlatformHelperOthers::platformLocaleName() const
{
    return QLocale::system().name();
}
