#pragma once

#include "core/platform/PlatformHelper.h"

#include <QDBusConnection>
#include <QObject>

// The desktop implementation: notifications through the session bus's notification server
// (org.freedesktop.Notifications), also on Linux. Showing needs no permission there. Without a
// session bus or a server one warning says so and nothing is shown.
class PlatformHelperOthers : public QObject, public PlatformHelper {
    Q_OBJECT
public:
    PlatformHelperOthers();
    ~PlatformHelperOthers() override;

    void initLocalNotificationsPlugin(TapHandler onTap) override;
    void showLocalNotification(int id, const QString& title, const QString& payload, const QString& body) override;
    void cancelLocalNotifications() override;
    bool isNotificationsPermissionGranted() const override { return true; }

protected:
    QString platformLocaleName() const override;

private Q_SLOTS:
    void onActionInvoked(uint id, const QString& actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    void warnOnce(const QString& reason);

    QDBusConnection m_bus;
    TapHandler m_onTap;
    // The server's id of the notification shown last (0: none), and its payload.
    uint m_shownId = 0;
    QString m_shownPayload;
    bool m_warned = false;
};
