#include "shell/Dependencies.h"

#include "l10n/LocalizationScope.h"
#include "shell/ErrorHandler.h"
#include "shell/PlatformHelper.h"
#include "shell/ServiceRegistry.h"

#include <QLocale>

void initDependencies()
{
    auto& registry = ServiceRegistry::instance();
    registry.registerSingletonSafe<PlatformHelper>(PlatformHelper::instance());

    // The screens' catalogue, in the first of the user's languages that the station speaks.
    registry.registerSingletonSafe(std::make_shared<LocalizationScope>(QLocale::system().uiLanguages()));

    // The error dialog's decisions; screens reach it through QML.
    registry.registerSingletonSafe(std::make_shared<ErrorHandler>(ErrorHandler::Hooks{}));
}
