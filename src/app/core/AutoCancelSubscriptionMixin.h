#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>

// Remembers the connections a view model makes to other objects' signals so that disposing the
// view model cuts them all at once.
class AutoCancelSubscriptionMixin {
public:
    virtual ~AutoCancelSubscriptionMixin() { cancelAllSubscriptions(); }

    // A missing sender is ignored.
    template <typename Sender, typename Signal, typename Functor>
    void listen(const Sender* sender, Signal signal, const QObject* context, Functor&& onData)
    {
        if (!sender)
            return;
        m_subscriptions.append(QObject::connect(sender, signal, context, std::forward<Functor>(onData)));
    }

    void remember(QMetaObject::Connection connection) { m_subscriptions.append(connection); }

    void cancelAllSubscriptions()
    {
        for (const auto& connection : std::as_const(m_subscriptions))
            QObject::disconnect(connection);
        m_subscriptions.clear();
    }

    int subscriptionCount() const { return int(m_subscriptions.size()); }

private:
    QList<QMetaObject::Connection> m_subscriptions;
};
