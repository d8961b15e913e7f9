#pragma once

#include <QCoroTask>
#include <QString>

// The push layer's topic subscriptions of this installation.
class PushMessaging {
public:
    virtual ~PushMessaging() = default;

    virtual QCoro::Task<void> subscribeToTopic(QString topic) = 0;
    virtual QCoro::Task<void> unsubscribeFromTopic(QString topic) = 0;
};
