#include "features/logs/LogsFeature.h"

#include "core/ServiceRegistry.h"
#include "ui/navigation/RouteTables.h"

namespace LogsFeature {

void registerServices(ServiceRegistry&)
{
    // The viewer's view model takes the log repository, which the backend layer registers.
}

void addRoutes(RouteTables& tables)
{
    tables.root.append(Route::toScreen(QStringLiteral("/logs"), "features/logs/AppLogsScreen.qml"));
}

} // namespace LogsFeature
