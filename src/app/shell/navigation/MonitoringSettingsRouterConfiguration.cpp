/*
 * Keeps the value the monitoring settings receive and builds the monitoringSettings router on
 * first access. routes ignores the value and returns no routes.
 */
#include "shell/navigation/MonitoringSettingsRouterConfiguration.h"

MonitoringSettingsRouterConfiguration::MonitoringSettingsRouterConfiguration(QObject* parent)
    : QObject(parent)
{ }

MonitoringSettingsRouterConfiguration::~MonitoringSettingsRouterConfiguration() = default;

QList<Route> MonitoringSettingsRouterConfiguration::routes(const QVariant& value)
{
    // "/" (the monitoring settings, given the dialog's value) and
    // "/monitoringsettings/noiseSensitivity" join as their screens are built.
    Q_UNUSED(value)
    return {};
}

void MonitoringSettingsRouterConfiguration::setValue(const QVariant& value)
{
    // Equal values emit nothing, so a binding back to this property doesn't loop.
    if (m_value == value)
        return;
    m_value = value;
    Q_EMIT valueChanged();
}

Router* MonitoringSettingsRouterConfiguration::router()
{
    // Built once, so later setValue calls never rebuild the router or its routes.
    if (!m_router)
        m_router = std::make_unique<Router>(QStringLiteral("monitoringSettings"), routes(m_value));
    return m_router.get();
}
