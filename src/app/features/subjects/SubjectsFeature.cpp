#include "features/subjects/SubjectsFeature.h"

#include "ui/navigation/RouteTables.h"

namespace SubjectsFeature {

void registerServices(ServiceRegistry&)
{
    // The pages make their view models from the registry's services.
}

void addRoutes(RouteTables& tables)
{
    tables.dialogs.append(
        Route::toScreen(QStringLiteral("/selectSubjects"), "features/subjects/SelectSubjectsDialog.qml"));
    tables.settings.append(Route::toScreen(QStringLiteral("/settings/subjects"), "features/subjects/SubjectsScreen.qml",
        { { QStringLiteral("selectionMode"), false } }));
}

} // namespace SubjectsFeature
