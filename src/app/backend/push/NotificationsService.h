#pragma once

#include "backend/push/FcmMessage.h"

#include <QObject>

// Receives the push messages of the account and tells the screens what changed: `fcmMessage` is
// the stream the home, monitoring and recordings screens reload on. One per process, in the registry.
class NotificationsService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Hands the event to every listener of fcmMessage.
    void publish(const FcmMessage& message) { Q_EMIT fcmMessage(message); }

Q_SIGNALS:
    void fcmMessage(const FcmMessage& message);
};
