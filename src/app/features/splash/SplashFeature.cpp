/*
 * Registers the start-up use case as a singleton and puts the splash screen on the root router's
 * "/" path.
 */
#include "features/splash/SplashFeature.h"

#include "backend/repository/DeviceRepository.h"
#include "backend/repository/ServerSettingsRepository.h"
#include "backend/repository/StorageRepository.h"
#include "backend/repository/UserRepository.h"
#include "backend/storage/SignInState.h"
#include "core/ServiceRegistry.h"
#include "features/splash/ChooseStartScreenUseCase.h"
#include "ui/navigation/RouteTables.h"

namespace SplashFeature {

void registerServices(ServiceRegistry& registry)
{
    // The five dependencies are fetched from the registry at this call, so they must already be
    // registered when this runs.
    registry.registerSingletonSafe(
        std::make_shared<ChooseStartScreenUseCase>(registry.getShared<ServerSettingsRepository>(),
            registry.getShared<DeviceRepository>(), registry.getShared<StorageRepository>(),
            registry.getShared<UserRepository>(), registry.getShared<SignInState>()));
}

void addRoutes(RouteTables& tables)
{
    tables.root.append(Route::toScreen(QStringLiteral("/"), "features/splash/SplashScreen.qml"));
}

} // namespace SplashFeature
