#pragma once

#include "shell/navigation/Router.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class QJSEngine;
class QQmlEngine;
class StorageRepository;

// The root router of the window and the cached sign-in state its redirect keeps. One per process,
// in the service registry; QML reaches the same instance.
class RouterConfiguration : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(Router* router READ router CONSTANT)
public:
    // Not default-constructible: Qt 6.4 would then make a second instance instead of calling create().
    explicit RouterConfiguration(std::shared_ptr<StorageRepository> storage, QObject* parent = nullptr);
    ~RouterConfiguration() override;

    static RouterConfiguration* create(QQmlEngine*, QJSEngine*);
    static RouterConfiguration& getInstance();

    // The root routes of the screens that exist, in table order.
    static QList<Route> routes();

    Router* router() { return m_router.get(); }
    // For code outside any screen (notification taps, a session that ended).
    Router& mainContext() { return *m_router; }

    std::optional<bool> isLoggedIn() const { return m_isLoggedIn; }
    void setIsLoggedIn(bool loggedIn) { m_isLoggedIn = loggedIn; }

private:
    QCoro::Task<QString> redirect(QString path);

    std::shared_ptr<StorageRepository> m_storage;
    std::optional<bool> m_isLoggedIn;
    std::unique_ptr<Router> m_router;
};
