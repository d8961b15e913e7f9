#pragma once

#include "core/platform/PlatformHelper.h"

// The desktop implementation. Local notifications arrive with the notifications work; until then
// the calls only say at debug level that nothing was shown.
class PlatformHelperOthers : public PlatformHelper {
public:
    void initLocalNotificationsPlugin() override;
    void showLocalNotification(const QString& title, const QString& body, const QString& payload) override;
    bool isNotificationsPermissionGranted() const override { return true; }

protected:
    QString platformLocaleName() const override;
};
