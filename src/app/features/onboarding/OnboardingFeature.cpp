#include "features/onboarding/OnboardingFeature.h"

#include "core/ServiceRegistry.h"
#include "ui/navigation/RouteTables.h"

namespace OnboardingFeature {

void registerServices(ServiceRegistry&)
{
    // The introduction's view model takes the user repository, which the backend layer registers;
    // the FAQ needs nothing but the catalogue.
}

void addRoutes(RouteTables& tables)
{
    tables.root.append(Route::toScreen(QStringLiteral("/onboarding"), "features/onboarding/OnboardingScreen.qml"));
    tables.dialogs.append(Route::toScreen(QStringLiteral("/faq"), "features/onboarding/FaqDialog.qml"));
}

} // namespace OnboardingFeature
