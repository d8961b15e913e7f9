#include "features/home/HomeFeature.h"

#include "ui/navigation/RouteTables.h"

namespace HomeFeature {

void registerServices(ServiceRegistry&)
{
    // The screen makes its view model from the registry's services; nothing long-lived of its own.
}

void addRoutes(RouteTables& tables)
{
    tables.root.append(Route::toScreen(QStringLiteral("/home"), "features/home/HomeScreen.qml"));
}

} // namespace HomeFeature
