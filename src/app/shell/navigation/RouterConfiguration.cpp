/*
 * Owns the window's root router and the redirect that decides where a requested path really leads.
 * The constructor builds the router from the fixed route table and passes redirect as its
 * callback. create hands QML the registry's instance and its router, both kept C++-owned. redirect
 * reads the stored user, except for the log screen, and passes the path, the cached sign-in state
 * and that result to RouteRedirect.
 */
#include "shell/navigation/RouterConfiguration.h"

#include "backend/repository/StorageRepository.h"
#include "logging/Logger.h"
#include "shell/ServiceRegistry.h"
#include "shell/navigation/RouteRedirect.h"

#include <QQmlEngine>

namespace {

QUrl screen(const char* file)
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Wimsy/qml/") + QLatin1String(file));
}

} // namespace

RouterConfiguration::RouterConfiguration(std::shared_ptr<StorageRepository> storage, QObject* parent)
    : QObject(parent)
    , m_storage(std::move(storage))
{
    m_router = std::make_unique<Router>(
        QStringLiteral("root"), routes(), [this](QString path) { return redirect(std::move(path)); });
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

QList<Route> RouterConfiguration::routes()
{
    return {
        { QStringLiteral("/"), screen("splash/SplashScreen.qml"), {} },
        { QStringLiteral("/logs"), screen("applogs/AppLogsScreen.qml"), {} },
    };
}

QCoro::Task<QString> RouterConfiguration::redirect(QString path)
{
    bool hasStoredUser = false;
    // The log screen is reached without any storage read, so logs stay viewable even when storage
    // fails.
    if (path != QLatin1String("/logs")) {
        const Result<std::optional<UserResponse>> stored = co_await m_storage->getUser();
        // A failed read is logged and counts as no stored user, so navigation still goes on.
        if (!stored.isSuccess())
            Logger::error(LogType::flow, QStringLiteral("Reading the stored user failed: ") + stored.exceptionText());
        hasStoredUser = stored.isSuccess() && stored.value()->has_value();
    }
    co_return RouteRedirect::redirect(path, m_isLoggedIn, hasStoredUser);
}
