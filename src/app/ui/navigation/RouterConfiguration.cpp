/*
 * Owns the window's root router and gives it an asynchronous redirect. The redirect reads the
 * stored user and the shared sign-in state, applies RouteRedirect's rule and writes back a state
 * it newly decided. create hands QML the registry's instance with C++ ownership for it and its
 * router, so the QML engine never deletes them.
 */
#include "ui/navigation/RouterConfiguration.h"

#include "backend/repository/StorageRepository.h"
#include "backend/storage/SignInState.h"
#include "core/Required.h"
#include "core/ServiceRegistry.h"
#include "logging/Logger.h"
#include "ui/navigation/RouteRedirect.h"

#include <QQmlEngine>

RouterConfiguration::RouterConfiguration(std::shared_ptr<StorageRepository> storage,
    std::shared_ptr<SignInState> signInState, QList<Route> routes, QList<Route> dialogs, QObject* parent)
    : QObject(parent)
    , m_storage(required(std::move(storage), "RouterConfiguration", "the storage repository"))
    , m_signInState(required(std::move(signInState), "RouterConfiguration", "the sign-in state"))
    , m_dialogs(std::move(dialogs))
{
    // The lambda captures this; the router lives in m_router and is destroyed with this object.
    m_router = std::make_unique<Router>(
        QStringLiteral("root"), std::move(routes), [this](QString path) { return redirect(std::move(path)); });
}

RouterConfiguration::~RouterConfiguration() = default;

RouterConfiguration* RouterConfiguration::create(QQmlEngine*, QJSEngine*)
{
    auto* configuration = &getInstance();
    QQmlEngine::setObjectOwnership(configuration, QQmlEngine::CppOwnership);
    QQmlEngine::setObjectOwnership(configuration->router(), QQmlEngine::CppOwnership);
    return configuration;
}

RouterConfiguration& RouterConfiguration::getInstance()
{
    return ServiceRegistry::instance().get<RouterConfiguration>();
}

QVariantMap RouterConfiguration::dialog(const QString& path) const
{
    // The first route with the path wins; the map is empty when none matches.
    for (const Route& route : m_dialogs) {
        if (route.path == path)
            return { { QStringLiteral("screen"), route.screen }, { QStringLiteral("properties"), route.properties } };
    }
    return {};
}

std::optional<bool> RouterConfiguration::isLoggedIn() const
{
    return m_signInState->isLoggedIn();
}

void RouterConfiguration::setIsLoggedIn(bool loggedIn)
{
    m_signInState->setIsLoggedIn(loggedIn);
}

QCoro::Task<QString> RouterConfiguration::redirect(QString path)
{
    bool hasStoredUser = false;
    // /logs skips the storage read, since RouteRedirect returns it before looking at any state.
    if (path != QLatin1String("/logs")) {
        const Result<std::optional<UserResponse>> stored = co_await m_storage->getUser();
        if (!stored.isSuccess())
            Logger::error(LogType::flow, QStringLiteral("Reading the stored user failed: ") + stored.exceptionText());
        // A failed read counts as no stored user when the state is still unknown.
        hasStoredUser = stored.isSuccess() && stored.value()->has_value();
    }
    std::optional<bool> isLoggedIn = m_signInState->isLoggedIn();
    const QString target = RouteRedirect::redirect(path, isLoggedIn, hasStoredUser);
    // Writes back only when the state was unknown and is now decided, so known states are not
    // rewritten on every navigation.
    if (isLoggedIn && isLoggedIn != m_signInState->isLoggedIn())
        m_signInState->setIsLoggedIn(*isLoggedIn);
    co_return target;
}
