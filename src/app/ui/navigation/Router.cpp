/*
 * Navigation resolves a location to an Entry (redirect, then route lookup), then enters it either
 * as the whole stack (go) or on top (push). Each pushed entry carries a Completion that fires
 * once: with the popped result, or with an invalid value when go replaces the stack or the router
 * is destroyed. A generation counter drops navigations overtaken by a later go while their
 * redirect was pending.
 */
#include "ui/navigation/Router.h"

#include "logging/Logger.h"

#include <QJSEngine>
#include <QMetaMethod>
#include <QPointer>
#include <QUrl>
#include <qcorosignal.h>

// What a pushed screen hands back when it is popped; an invalid value when it goes otherwise.
class Router::Completion : public QObject {
    Q_OBJECT
public:
    QJSValue onResult;
    QPointer<QJSEngine> engine;

    void complete(const QVariant& result)
    {
        // Once done, later calls are ignored, so the JS callback and the done signal fire at most
        // once.
        if (m_done)
            return;
        m_done = true;
        if (onResult.isCallable() && engine)
            onResult.call({ engine->toScriptValue(result) });
        Q_EMIT done(result);
    }

Q_SIGNALS:
    void done(const QVariant& result);

private:
    bool m_done = false;
};

struct Router::Entry {
    QString location;
    QString path;
    QUrl screen;
    QVariantMap properties;
    QVariant extra;
    std::shared_ptr<Completion> completion;
};

namespace {

QString pathOf(const QString& location)
{
    const qsizetype query = location.indexOf(QLatin1Char('?'));
    // For "/home?videoId=1" the path is "/home"; a location without "?" is its own path.
    return query < 0 ? location : location.left(query);
}

} // namespace

Router::Router(QString name, QList<Route> routes, Redirect redirect, QObject* parent)
    : QObject(parent)
    , m_name(std::move(name))
    , m_routes(std::move(routes))
    , m_redirect(std::move(redirect))
{ }

Router::~Router()
{
    for (const auto& entry : std::as_const(m_stack)) {
        if (entry->completion)
            entry->completion->complete(QVariant());
    }
}

QString Router::location() const
{
    return m_stack.isEmpty() ? QString() : m_stack.last()->location;
}

QCoro::Task<std::shared_ptr<Router::Entry>> Router::resolve(QString location, QVariant extra)
{
    auto entry = std::make_shared<Entry>();
    entry->path = pathOf(location);
    entry->location = location;
    if (m_redirect) {
        const QString target = co_await m_redirect(entry->path);
        // A redirected entry drops its query: "/home?x=1" sent to "/auth" ends with location
        // "/auth".
        if (target != entry->path) {
            entry->path = target;
            entry->location = target;
        }
    }
    entry->extra = std::move(extra);
    // Every route is checked, so with duplicate paths the last one wins. No match leaves the
    // screen empty and is only logged.
    for (const Route& route : std::as_const(m_routes)) {
        if (route.path == entry->path) {
            entry->screen = route.screen;
            entry->properties = route.properties;
        }
    }
    if (entry->screen.isEmpty())
        Logger::warning(LogType::flow, QStringLiteral("No screen for route ") + entry->path);
    co_return entry;
}

void Router::enter(const std::shared_ptr<Entry>& entry, bool replaceStack)
{
    if (replaceStack) {
        // The old stack is swapped out before completing, so completion callbacks already see the
        // new stack.
        const auto gone = m_stack;
        m_stack = { entry };
        for (const auto& old : gone) {
            if (old->completion)
                old->completion->complete(QVariant());
        }
        Q_EMIT replaced(toMap(*entry));
    } else {
        m_stack.append(entry);
        Q_EMIT pushed(toMap(*entry));
    }
    // The screen views the analytics of other platforms record, for our own log.
    Logger::verbose(LogType::flow, QStringLiteral("Screen view ") + m_name + QLatin1Char(' ') + entry->location);
    Q_EMIT locationChanged();
}

QVariantList Router::entries() const
{
    QVariantList list;
    for (const auto& entry : m_stack)
        list.append(toMap(*entry));
    return list;
}

QVariantMap Router::toMap(const Entry& entry)
{
    return {
        { QStringLiteral("location"), entry.location },
        { QStringLiteral("path"), entry.path },
        { QStringLiteral("screen"), entry.screen },
        { QStringLiteral("properties"), entry.properties },
        { QStringLiteral("extra"), entry.extra },
    };
}

QCoro::Task<void> Router::goTo(QString location, QVariant extra)
{
    // Bumping the generation here invalidates any go or push still awaiting its redirect.
    const quint64 generation = ++m_generation;
    const std::shared_ptr<Entry> entry = co_await resolve(std::move(location), std::move(extra));
    if (generation != m_generation)
        co_return;
    enter(entry, true);
}

QCoro::Task<QVariant> Router::pushForResult(QString location, QVariant extra)
{
    co_return co_await pushEntry(std::move(location), std::move(extra), QJSValue());
}

QCoro::Task<QVariant> Router::pushEntry(QString location, QVariant extra, QJSValue onResult)
{
    // A push reads but does not bump the generation: only a later go cancels it, and a cancelled
    // push completes with an invalid value.
    const quint64 generation = m_generation;
    const std::shared_ptr<Entry> entry = co_await resolve(std::move(location), std::move(extra));
    if (generation != m_generation)
        co_return QVariant();
    auto completion = std::make_shared<Completion>();
    completion->onResult = std::move(onResult);
    completion->engine = qjsEngine(this);
    entry->completion = completion;
    enter(entry, false);
    // Waits for the done signal that complete emits, whether from pop, a replacing go or the
    // destructor.
    const QVariant result = co_await qCoro(completion.get(), &Completion::done);
    co_return result;
}

void Router::go(const QString& location, const QVariant& extra)
{
    goTo(location, extra);
}

void Router::push(const QString& location, const QVariant& extra, const QJSValue& onResult)
{
    // The screen that pushed gets the result through onResult; nobody waits for the task.
    pushEntry(location, extra, onResult);
}

void Router::pop(const QVariant& result)
{
    // With one entry or none there is nothing below. A listener to leftFirstScreen (a dialog) gets
    // the result; otherwise the pop is only logged.
    if (m_stack.size() < 2) {
        if (isSignalConnected(QMetaMethod::fromSignal(&Router::leftFirstScreen)))
            Q_EMIT leftFirstScreen(result);
        else
            Logger::warning(LogType::flow, QStringLiteral("Nothing to go back to from ") + location());
        return;
    }
    const std::shared_ptr<Entry> top = m_stack.takeLast();
    // The view and the location change are signalled before completing, so an awaiting pusher
    // resumes with the shorter stack.
    Q_EMIT popped();
    Q_EMIT locationChanged();
    if (top->completion)
        top->completion->complete(result);
}

#include "Router.moc"
