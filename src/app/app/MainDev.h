#pragma once

#include <QVariantMap>

class QQuickView;

// The development variant: the same start-up with the development backend and console logging.
class MainDev {
public:
    static void main(QQuickView& window);
    static void onDidReceiveBackgroundNotificationResponse(const QVariantMap& response);
};
