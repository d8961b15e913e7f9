#pragma once

#include "ui/navigation/Route.h"

#include <QCoroTask>
#include <QJSValue>
#include <QList>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

// A stack of screens over a route table. *go* replaces the whole stack, *push* puts a screen on top
// and completes with what that screen hands to *pop*. A QML RouterView shows the stack.
//
// A path the table does not hold yet is still entered (the location is kept and logged), and the
// view shows an empty page for it.
class Router : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Routers belong to their configurations")
    Q_PROPERTY(QString location READ location NOTIFY locationChanged)
    Q_PROPERTY(int depth READ depth NOTIFY locationChanged)
public:
    // Where a navigation to a path (without query) really goes; it may wait for stored state.
    using Redirect = std::function<QCoro::Task<QString>(QString path)>;

    explicit Router(QString name, QList<Route> routes, Redirect redirect = {}, QObject* parent = nullptr);
    ~Router() override;

    QString location() const;
    int depth() const { return int(m_stack.size()); }
    const QList<Route>& routes() const { return m_routes; }

    Q_INVOKABLE void go(const QString& location, const QVariant& extra = {});
    // onResult (a JS function, optional) is called with the value the pushed screen pops with.
    Q_INVOKABLE void push(const QString& location, const QVariant& extra = {}, const QJSValue& onResult = {});
    Q_INVOKABLE void pop(const QVariant& result = {});
    // The stack as the view shows it, first screen first (entries as in `pushed`): a view made
    // after the navigation (a dialog opened again) builds the same screens from it.
    Q_INVOKABLE QVariantList entries() const;

    // The same for C++: each completes once the navigation has happened (after the redirect).
    QCoro::Task<void> goTo(QString location, QVariant extra = {});
    // Completes with the pushed screen's result, or an invalid value when it was removed otherwise.
    QCoro::Task<QVariant> pushForResult(QString location, QVariant extra = {});

Q_SIGNALS:
    void locationChanged();
    // For the view: one entry is {location, path, screen, properties, extra}.
    void replaced(const QVariantMap& entry);
    void pushed(const QVariantMap& entry);
    void popped();
    // pop() on the first screen: nothing to go back to here. A router that fills a dialog closes
    // the dialog with the result.
    void leftFirstScreen(const QVariant& result);

private:
    struct Entry;
    class Completion;

    QCoro::Task<std::shared_ptr<Entry>> resolve(QString location, QVariant extra);
    QCoro::Task<QVariant> pushEntry(QString location, QVariant extra, QJSValue onResult);
    void enter(const std::shared_ptr<Entry>& entry, bool replaceStack);
    static QVariantMap toMap(const Entry& entry);

    QString m_name;
    QList<Route> m_routes;
    Redirect m_redirect;
    QList<std::shared_ptr<Entry>> m_stack;
    // Navigations finish in the order they were asked for; a later go makes earlier ones moot.
    quint64 m_generation = 0;
};
