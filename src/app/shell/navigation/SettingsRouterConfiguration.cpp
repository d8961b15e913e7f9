/*
 * Owns the settings router, built once in the constructor from the routes it is given. create
 * hands QML the registry's instance and keeps both the configuration and its router C++-owned, so
 * the QML engine never deletes them. The static routes table returns no routes.
 */
#include "shell/navigation/SettingsRouterConfiguration.h"

#include "shell/ServiceRegistry.h"

#include <QQmlEngine>

SettingsRouterConfiguration::SettingsRouterConfiguration(QList<Route> routes, QObject* parent)
    : QObject(parent)
    , m_router(std::make_unique<Router>(QStringLiteral("settings"), std::move(routes)))
{ }

SettingsRouterConfiguration* SettingsRouterConfiguration::create(QQmlEngine*, QJSEngine*)
{
    auto* configuration = &ServiceRegistry::instance().get<SettingsRouterConfiguration>();
    QQmlEngine::setObjectOwnership(configuration, QQmlEngine::CppOwnership);
    QQmlEngine::setObjectOwnership(configuration->router(), QQmlEngine::CppOwnership);
    return configuration;
}

QList<Route> SettingsRouterConfiguration::routes()
{
    // The settings screens ("/", "/settings/subjects", "/settings/account", "/changePassword",
    // "/settings/devices", "/settings/producer") join as they are built.
    return {};
}
