#include "features/helpdesk/HelpdeskFeature.h"

#include "core/ServiceRegistry.h"
#include "ui/navigation/RouteTables.h"

namespace HelpdeskFeature {

void registerServices(ServiceRegistry&)
{
    // The dialog's view model takes the user repository and SendFeedbackUseCase, which the
    // backend layer registers.
}

void addRoutes(RouteTables& tables)
{
    tables.dialogs.append(Route::toScreen(QStringLiteral("/helpdesk"), "features/helpdesk/HelpdeskDialog.qml"));
}

} // namespace HelpdeskFeature
