/*
 * Builds the settings router without a redirect, so every path is entered as asked.
 */
#include "ui/navigation/SettingsRouterConfiguration.h"

#include "core/ServiceRegistry.h"

#include <QQmlEngine>

SettingsRouterConfiguration::SettingsRouterConfiguration(QList<Route> routes, QObject* parent)
    : QObject(parent)
    , m_router(std::make_unique<Router>(QStringLiteral("settings"), std::move(routes)))
{ }

SettingsRouterConfiguration* SettingsRouterConfiguration::create(QQmlEngine*, QJSEngine*)
{
    // QML gets the registry's instance, not a new one; C++ ownership keeps the engine from
    // deleting it or its router.
    auto* configuration = &ServiceRegistry::instance().get<SettingsRouterConfiguration>();
    QQmlEngine::setObjectOwnership(configuration, QQmlEngine::CppOwnership);
    QQmlEngine::setObjectOwnership(configuration->router(), QQmlEngine::CppOwnership);
    return configuration;
}
