#pragma once

#include <QCoroTask>
#include <QString>
#include <QVariantMap>

#include <functional>

// The push layer of this installation: its token, its topic subscriptions and the messages sent
// to either.
class PushMessaging {
public:
    // A token the push service issued to this installation (the same one again after a reconnect).
    using TokenHandler = std::function<void(const QString& token)>;
    // One push message (its data map); the message counts as delivered once the task finished.
    using MessageHandler = std::function<QCoro::Task<void>(QVariantMap message)>;

    virtual ~PushMessaging() = default;

    virtual QCoro::Task<void> subscribeToTopic(QString topic) = 0;
    virtual QCoro::Task<void> unsubscribeFromTopic(QString topic) = 0;

    // Starts receiving; tokens and messages go to the handlers from then on.
    virtual void start(TokenHandler onToken, MessageHandler onMessage) = 0;
};
