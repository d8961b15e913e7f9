#pragma once

#include "ui/navigation/Router.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class QJSEngine;
class QQmlEngine;
class SignInState;
class StorageRepository;

// The root router of the window over the features' routes, with the redirect that keeps a user who
// is not signed in on the sign-in screens. One per process, in the service registry; QML reaches
// the same instance.
class RouterConfiguration : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(Router* router READ router CONSTANT)
public:
    // Not default-constructible: Qt 6.4 would then make a second instance instead of calling create().
    RouterConfiguration(std::shared_ptr<StorageRepository> storage, std::shared_ptr<SignInState> signInState,
        QList<Route> routes, QList<Route> dialogs = {}, QObject* parent = nullptr);
    ~RouterConfiguration() override;

    static RouterConfiguration* create(QQmlEngine*, QJSEngine*);
    static RouterConfiguration& getInstance();

    Router* router() { return m_router.get(); }
    // The dialog a feature registered under this path ("/faq"), for Dialogs.openDialog: its QML
    // file and construction properties; empty when no feature has it.
    Q_INVOKABLE QVariantMap dialog(const QString& path) const;
    // For code outside any screen (notification taps, a session that ended).
    Router& mainContext() { return *m_router; }

    // The cached sign-in state the redirect reads (shared with sign-in and sign-out).
    std::optional<bool> isLoggedIn() const;
    void setIsLoggedIn(bool loggedIn);

private:
    QCoro::Task<QString> redirect(QString path);

    std::shared_ptr<StorageRepository> m_storage;
    std::shared_ptr<SignInState> m_signInState;
    std::unique_ptr<Router> m_router;
    QList<Route> m_dialogs;
};
