#include "features/monitoring/MonitoringFeature.h"

#include "core/ServiceRegistry.h"
#include "features/monitoring/settings/MonitoringSettingsRoutes.h"
#include "ui/navigation/RouteTables.h"

namespace MonitoringFeature {

void registerServices(ServiceRegistry&)
{
    // The screen makes its view models and registers them while it shows.
}

void addRoutes(RouteTables& tables)
{
    tables.monitoringSettings = &monitoringSettingsRoutes;
}

} // namespace MonitoringFeature
