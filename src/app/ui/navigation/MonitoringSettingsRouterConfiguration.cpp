/*
 * Builds a dialog's router lazily from the registered monitoring-settings table, passing it the
 * dialog's value. Without a registered table or function, the router starts with no routes.
 */
#include "ui/navigation/MonitoringSettingsRouterConfiguration.h"

#include "core/ServiceRegistry.h"
#include "ui/navigation/RouteTables.h"

MonitoringSettingsRouterConfiguration::MonitoringSettingsRouterConfiguration(QObject* parent)
    : QObject(parent)
{ }

MonitoringSettingsRouterConfiguration::~MonitoringSettingsRouterConfiguration() = default;

QList<Route> MonitoringSettingsRouterConfiguration::routes(const QVariant& value)
{
    const auto tables = ServiceRegistry::instance().getIfRegistered<RouteTables>();
    if (!tables || !tables->monitoringSettings)
        return {};
    return tables->monitoringSettings(value);
}

void MonitoringSettingsRouterConfiguration::setValue(const QVariant& value)
{
    if (m_value == value)
        return;
    m_value = value;
    Q_EMIT valueChanged();
}

Router* MonitoringSettingsRouterConfiguration::router()
{
    // Built once: a value set after the first router() call no longer changes the routes.
    if (!m_router)
        m_router = std::make_unique<Router>(QStringLiteral("monitoringSettings"), routes(m_value));
    return m_router.get();
}
