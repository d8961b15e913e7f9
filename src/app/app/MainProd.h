#pragma once

#include <QVariantMap>

class QQuickView;

// The production entry points: the start-up sequence that fills the host's window, and the two
// entries the push and notification services call without it.
class MainProd {
public:
    // Runs start-up and puts the user interface into the window. Returns when the window shows.
    static void main(QQuickView& window);

    static void firebaseMessagingBackgroundHandlerProd(const QVariantMap& message);
    static void onDidReceiveBackgroundNotificationResponse(const QVariantMap& response);
};
