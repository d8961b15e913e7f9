/*
 * Keeps the subscribed topics in a list without duplicates and logs each subscribe or unsubscribe;
 * both coroutines finish without suspending.
 */
#include "backend/push/LocalPushMessaging.h"

#include "logging/Logger.h"

QCoro::Task<void> LocalPushMessaging::subscribeToTopic(QString topic)
{
    if (!m_topics.contains(topic))
        m_topics.append(topic);
    Logger::debug(LogType::firebase, QStringLiteral("Subscribed to push topic ") + topic);
    co_return;
}

QCoro::Task<void> LocalPushMessaging::unsubscribeFromTopic(QString topic)
{
    m_topics.removeAll(topic);
    Logger::debug(LogType::firebase, QStringLiteral("Unsubscribed from push topic ") + topic);
    co_return;
}
