#include "shell/Dependencies.h"

#include "backend/repository/StorageRepositoryImpl.h"
#include "backend/storage/PreferenceStore.h"
#include "backend/usecase/CleanDataUseCase.h"
#include "backend/usecase/LogoutUseCase.h"
#include "l10n/LocalizationScope.h"
#include "logging/AppLogReposiotryImpl.h"
#include "logging/DatabaseHelper.h"
#include "shell/ErrorHandler.h"
#include "shell/PlatformHelper.h"
#include "shell/ServiceRegistry.h"

#include <QLocale>

void initDependencies()
{
    auto& registry = ServiceRegistry::instance();
    registry.registerSingletonSafe<PlatformHelper>(PlatformHelper::instance());
    const auto preferences = PreferenceStore::createDefault();
    registry.registerSingletonSafe(preferences);
    // The log writer finds the database as the LogStore; the log viewer asks for DatabaseHelper.
    const auto database = std::make_shared<DatabaseHelper>();
    registry.registerSingletonSafe(database);
    registry.registerSingletonSafe<LogStore>(database);

    const auto storage = std::make_shared<StorageRepositoryImpl>(preferences);
    registry.registerSingletonSafe<StorageRepository>(storage);
    registry.registerSingletonSafe<AppLogRepository>(std::make_shared<AppLogReposiotryImpl>(database, preferences));
    const auto cleanData = std::make_shared<CleanDataUseCase>(storage);
    registry.registerSingletonSafe(cleanData);
    registry.registerSingletonSafe(std::make_shared<LogoutUseCase>(cleanData));

    // The screens' catalogue, in the first of the user's languages that the station speaks.
    registry.registerSingletonSafe(std::make_shared<LocalizationScope>(QLocale::system().uiLanguages()));

    // The error dialog's decisions; screens reach it through QML.
    ErrorHandler::Hooks errorHooks;
    errorHooks.cleanData = [cleanData]() -> QCoro::Task<void> { co_await cleanData->execute(); };
    registry.registerSingletonSafe(std::make_shared<ErrorHandler>(std::move(errorHooks)));
}
