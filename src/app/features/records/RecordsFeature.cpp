#include "features/records/RecordsFeature.h"

#include "ui/navigation/RouteTables.h"

namespace RecordsFeature {

void registerServices(ServiceRegistry&)
{
    // The dialog makes its view model from the subjects repository and the notification service,
    // which the lower layers register.
}

void addRoutes(RouteTables& tables)
{
    tables.dialogs.append(Route::toScreen(QStringLiteral("/records"), "features/records/RecordsDialog.qml"));
    tables.dialogs.append(Route::toScreen(QStringLiteral("/records/player"), "features/records/VideoPlayerDialog.qml"));
}

} // namespace RecordsFeature
