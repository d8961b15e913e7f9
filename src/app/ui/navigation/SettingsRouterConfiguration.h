#pragma once

#include "ui/navigation/Router.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QJSEngine;
class QQmlEngine;

// The router inside the settings dialog: one per process, reused by every opening of the dialog.
// No redirect: the dialog only opens for a signed-in user.
class SettingsRouterConfiguration : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(Router* router READ router CONSTANT)
public:
    explicit SettingsRouterConfiguration(QList<Route> routes, QObject* parent = nullptr);

    static SettingsRouterConfiguration* create(QQmlEngine*, QJSEngine*);

    Router* router() { return m_router.get(); }

private:
    std::unique_ptr<Router> m_router;
};
