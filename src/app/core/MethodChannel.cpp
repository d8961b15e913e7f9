/*
 * Keeps one channel per name in a locked process-wide table and hands each call to the channel's
 * handler synchronously, queueing calls while no handler is installed.
 */
#include "core/MethodChannel.h"

#include <QHash>
#include <QMutex>

std::shared_ptr<MethodChannel> MethodChannel::named(const QString& name)
{
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<MethodChannel>> channels;
    QMutexLocker lock(&mutex);
    // operator[] inserts an empty pointer for a new name, so the check below creates each channel
    // once; channels are never removed from the table.
    std::shared_ptr<MethodChannel>& channel = channels[name];
    if (!channel)
        channel = std::make_shared<MethodChannel>(name);
    return channel;
}

MethodChannel::MethodChannel(QString name)
    : m_name(std::move(name))
{ }

void MethodChannel::setMethodCallHandler(Handler handler)
{
    m_handler = std::move(handler);
    // Clearing the handler leaves the queued calls waiting for the next one.
    if (!m_handler)
        return;
    // The queue is emptied before the replay, so each replayed call finds the handler and reaches
    // it directly, in the order it was made.
    const QList<Call> waiting = std::exchange(m_waiting, {});
    for (const Call& call : waiting)
        invokeMethod(call.method, call.arguments, call.onReply);
}

void MethodChannel::invokeMethod(const QString& method, const QVariant& arguments, ReplyCallback onReply)
{
    if (!m_handler) {
        m_waiting.append({ method, arguments, std::move(onReply) });
        return;
    }
    const Reply reply = m_handler(method, arguments);
    if (onReply)
        onReply(reply);
}
