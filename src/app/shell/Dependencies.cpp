/*
 * Builds the station's shared services once at start-up and registers each in the ServiceRegistry
 * singleton, where other code later looks them up. Construction runs in dependency order:
 * preferences and the database first, then the HTTP client that needs preferences, then
 * repositories built on the client, preferences and storage, then the use cases and routers built
 * on those. Several objects are registered both as themselves and under an interface, so both
 * lookups yield the same instance. Sign-out, data cleaning and error handling reach the
 * repositories and the root router only through lambdas that hold shared pointers to them.
 */
#include "shell/Dependencies.h"

#include "backend/http/HttpClient.h"
#include "backend/http/HttpClientSetup.h"
#include "backend/images/NetworkImageCache.h"
#include "backend/repository/DeviceRepositoryImpl.h"
#include "backend/repository/MqttSettingsRepositoryImpl.h"
#include "backend/repository/NotificationsRepositoryImpl.h"
#include "backend/repository/ServerSettingsRepositoryImpl.h"
#include "backend/repository/StorageRepositoryImpl.h"
#include "backend/repository/SubjectNotificationsRepositoryImpl.h"
#include "backend/repository/SubjectsRepositoryImpl.h"
#include "backend/repository/UserRepositoryImpl.h"
#include "backend/storage/PreferenceStore.h"
#include "backend/usecase/CleanDataUseCase.h"
#include "backend/usecase/GetDevicesWithStateUseCase.h"
#include "backend/usecase/GetSubjectsWithStateUseCase.h"
#include "backend/usecase/LogoutUseCase.h"
#include "backend/usecase/RegisterUserUseCase.h"
#include "backend/usecase/SaveSubjectUseCase.h"
#include "l10n/LocalizationScope.h"
#include "logging/AppLogReposiotryImpl.h"
#include "logging/DatabaseHelper.h"
#include "monitoring/discovery/DeviceDiscovererImpl.h"
#include "monitoring/discovery/DeviceDiscoveryRepositoryImpl.h"
#include "notifications/LocalPushMessaging.h"
#include "shell/ErrorHandler.h"
#include "shell/PlatformHelper.h"
#include "shell/ServiceRegistry.h"
#include "shell/navigation/RouterConfiguration.h"
#include "shell/navigation/SettingsRouterConfiguration.h"

#include <QLocale>

void initDependencies()
{
    auto& registry = ServiceRegistry::instance();
    // PlatformHelper is registered under its own type, with the instance it already holds rather
    // than a new object.
    registry.registerSingletonSafe<PlatformHelper>(PlatformHelper::instance());
    const auto preferences = PreferenceStore::createDefault();
    // Preferences come first because the HTTP client, storage and most repositories take them in
    // their constructors.
    registry.registerSingletonSafe(preferences);
    // The log writer finds the database as the LogStore; the log viewer asks for DatabaseHelper.
    const auto database = std::make_shared<DatabaseHelper>();
    registry.registerSingletonSafe(database);
    registry.registerSingletonSafe<LogStore>(database);
    // Every backend call goes through the one HTTP client; it renews the session with the stored tokens.
    const auto client = getHttpClient(getUserAgent(), preferences);
    registry.registerSingletonSafe(client);

    const auto storage = std::make_shared<StorageRepositoryImpl>(preferences);
    // Registered under StorageRepository. The concrete pointer is also kept to feed the user and
    // subject repositories, the router configuration and the clean-data use case.
    registry.registerSingletonSafe<StorageRepository>(storage);
    registry.registerSingletonSafe<AppLogRepository>(std::make_shared<AppLogReposiotryImpl>(database, preferences));

    const auto push = std::make_shared<LocalPushMessaging>();
    registry.registerSingletonSafe<PushMessaging>(push);
    const auto images = std::make_shared<NetworkImageCache>();
    registry.registerSingletonSafe(images);
    const auto users = std::make_shared<UserRepositoryImpl>(client, storage, preferences, push);
    registry.registerSingletonSafe<UserRepository>(users);
    const auto devices = std::make_shared<DeviceRepositoryImpl>(client, preferences);
    registry.registerSingletonSafe<DeviceRepository>(devices);
    const auto subjects = std::make_shared<SubjectsRepositoryImpl>(client, preferences, storage);
    registry.registerSingletonSafe<SubjectsRepository>(subjects);
    const auto serverSettings = std::make_shared<ServerSettingsRepositoryImpl>(client, preferences);
    registry.registerSingletonSafe<ServerSettingsRepository>(serverSettings);
    // Built from the device and server-settings repositories, so both must already exist.
    registry.registerSingletonSafe<MqttSettingsRepository>(
        std::make_shared<MqttSettingsRepositoryImpl>(devices, serverSettings));
    registry.registerSingletonSafe<NotificationsRepository>(
        std::make_shared<NotificationsRepositoryImpl>(client, preferences));
    registry.registerSingletonSafe<SubjectNotificationsRepository>(
        std::make_shared<SubjectNotificationsRepositoryImpl>(client, preferences));
    // Use cases registered under their own types take the repositories created above, so they
    // share the same repository objects.
    registry.registerSingletonSafe(std::make_shared<RegisterUserUseCase>(devices, users, storage));
    registry.registerSingletonSafe(std::make_shared<SaveSubjectUseCase>(users, subjects, images));

    // The routers: the window's root router keeps the cached sign-in state that sign-out resets.
    const auto routerConfiguration = std::make_shared<RouterConfiguration>(storage);
    registry.registerSingletonSafe(routerConfiguration);
    registry.registerSingletonSafe(
        std::make_shared<SettingsRouterConfiguration>(SettingsRouterConfiguration::routes()));

    // Discovery runs for the whole program; it joins the account's exchange once the home screen
    // hands it the broker settings, and only then makes the shared broker connection.
    const auto discoverer = std::make_shared<DeviceDiscovererImpl>();
    // Registered under the interface only; the concrete pointer goes straight to the discovery
    // repository and the device use case.
    registry.registerSingletonSafe<DeviceDiscoverer>(discoverer);
    const auto discovery = std::make_shared<DeviceDiscoveryRepositoryImpl>(discoverer);
    registry.registerSingletonSafe<DeviceDiscoveryRepository>(discovery);
    registry.registerSingletonSafe(std::make_shared<GetDevicesWithStateUseCase>(users, devices, discoverer));
    registry.registerSingletonSafe(std::make_shared<GetSubjectsWithStateUseCase>(users, subjects, discovery));

    // Each hook captures a shared pointer, which keeps its target alive for as long as the use
    // case holds the hook.
    CleanDataUseCase::Hooks cleanHooks;
    cleanHooks.forgetDevices = [devices] { devices->forgetDevices(); };
    cleanHooks.forgetSubjects = [subjects] { subjects->forgetSubjects(); };
    cleanHooks.forgetUser = [users] { users->forgetUser(); };
    // Clearing the data also flips the root router's cached sign-in state to false, the same step
    // the logout hooks take below.
    cleanHooks.markSignedOut = [routerConfiguration] { routerConfiguration->setIsLoggedIn(false); };
    const auto cleanData = std::make_shared<CleanDataUseCase>(storage, std::move(cleanHooks));
    registry.registerSingletonSafe(cleanData);
    auto logoutHooks = LogoutUseCase::stationHooks(users, devices);
    // markSignedOut is assigned after stationHooks returns, so this lambda is the one the logout
    // use case receives.
    logoutHooks.markSignedOut = [routerConfiguration] { routerConfiguration->setIsLoggedIn(false); };
    registry.registerSingletonSafe(std::make_shared<LogoutUseCase>(cleanData, std::move(logoutHooks)));

    // The screens' catalogue, in the first of the user's languages that the station speaks.
    registry.registerSingletonSafe(std::make_shared<LocalizationScope>(QLocale::system().uiLanguages()));

    // The error dialog's decisions; screens reach it through QML.
    ErrorHandler::Hooks errorHooks;
    // The coroutine lambda awaits the whole clean-data run, so the error handler can wait for it
    // to finish.
    errorHooks.cleanData = [cleanData]() -> QCoro::Task<void> { co_await cleanData->execute(); };
    errorHooks.forgetDeviceId = [devices] { devices->cleanDeviceId(); };
    // Route replacement goes through the root router's main context, the same configuration whose
    // sign-in state sign-out resets.
    errorHooks.replaceRoute
        = [routerConfiguration](const QString& path) { routerConfiguration->mainContext().go(path); };
    registry.registerSingletonSafe(std::make_shared<ErrorHandler>(std::move(errorHooks)));
}
