#pragma once

#include "backend/push/PushMessaging.h"

#include <QStringList>

// The Linux push layer: there is no push service to register with, so the installation's topics
// are kept here (the notification bridge reads them) and each change is logged.
class LocalPushMessaging : public PushMessaging {
public:
    QCoro::Task<void> subscribeToTopic(QString topic) override;
    QCoro::Task<void> unsubscribeFromTopic(QString topic) override;

    // The subscribed topics, in the order they were first subscribed.
    QStringList topics() const { return m_topics; }

private:
    QStringList m_topics;
};
