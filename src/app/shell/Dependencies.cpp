#include "shell/Dependencies.h"

#include "shell/ErrorHandler.h"
#include "shell/PlatformHelper.h"
#include "shell/ServiceRegistry.h"

void initDependencies()
{
    auto& registry = ServiceRegistry::instance();
    registry.registerSingletonSafe<PlatformHelper>(PlatformHelper::instance());

    // The error dialog's decisions; screens reach it through QML.
    registry.registerSingletonSafe(std::make_shared<ErrorHandler>(ErrorHandler::Hooks{}));
}
