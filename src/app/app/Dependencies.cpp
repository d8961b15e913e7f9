/*
 * Builds the program's service graph once at start-up. Each service is made with make_shared and
 * registered in ServiceRegistry, some under both their own type and an interface, so both lookups
 * give the same object. Later constructors mostly take the earlier shared pointers directly rather
 * than asking the registry, so statement order is dependency order. PlatformHelper is the
 * exception: NotificationsService and CleanDataUseCase fetch it back with getShared. Every
 * feature's routes are gathered into one RouteTables before the routers are built. The features'
 * own services are registered last, so they can find every layer service.
 */
#include "app/Dependencies.h"

#include "app/Features.h"
#include "app/SessionEnd.h"
#include "backend/google/DesktopGoogleSignInHelper.h"
#include "backend/http/HttpClient.h"
#include "backend/http/HttpClientSetup.h"
#include "backend/images/AvatarImageLoader.h"
#include "backend/images/NetworkImageCache.h"
#include "backend/push/NotificationsService.h"
#include "backend/push/PushChannel.h"
#include "backend/repository/AppLogReposiotryImpl.h"
#include "backend/repository/DeviceRepositoryImpl.h"
#include "backend/repository/FeedbackRepositoryImpl.h"
#include "backend/repository/MqttSettingsRepositoryImpl.h"
#include "backend/repository/NotificationsRepositoryImpl.h"
#include "backend/repository/ServerSettingsRepositoryImpl.h"
#include "backend/repository/StorageRepositoryImpl.h"
#include "backend/repository/SubjectNotificationsRepositoryImpl.h"
#include "backend/repository/SubjectsRepositoryImpl.h"
#include "backend/repository/UserRepositoryImpl.h"
#include "backend/storage/PreferenceStore.h"
#include "backend/storage/SignInState.h"
#include "backend/usecase/CleanDataUseCase.h"
#include "backend/usecase/RegisterUserUseCase.h"
#include "backend/usecase/SaveSubjectUseCase.h"
#include "backend/usecase/SendFeedbackUseCase.h"
#include "core/BuildVariant.h"
#include "core/ServiceRegistry.h"
#include "core/platform/PlatformHelper.h"
#include "discovery/DeviceDiscovererImpl.h"
#include "discovery/DeviceDiscoveryRepositoryImpl.h"
#include "discovery/usecase/GetDevicesWithStateUseCase.h"
#include "discovery/usecase/GetSubjectsWithStateUseCase.h"
#include "discovery/usecase/LogoutUseCase.h"
#include "l10n/LocalizationScope.h"
#include "logging/DatabaseHelper.h"
#include "logging/Logger.h"
#include "ui/dialogs/ErrorHandler.h"
#include "ui/navigation/RouteTables.h"
#include "ui/navigation/RouterConfiguration.h"
#include "ui/navigation/SettingsRouterConfiguration.h"

#include <QLocale>

void initDependencies()
{
    auto& registry = ServiceRegistry::instance();
    // Registered first because NotificationsService and CleanDataUseCase below fetch it back from
    // the registry with getShared instead of a local pointer.
    registry.registerSingletonSafe<PlatformHelper>(PlatformHelper::instance());
    // The one preference store, passed to the HTTP client, the push channel, the storage
    // repository and most repositories below.
    const auto preferences = PreferenceStore::createDefault();
    registry.registerSingletonSafe(preferences);
    // The log writer finds the database as the LogStore; the log viewer asks for DatabaseHelper.
    const auto database = std::make_shared<DatabaseHelper>();
    registry.registerSingletonSafe(database);
    registry.registerSingletonSafe<LogStore>(database);
    // Every backend call goes through the one HTTP client; it renews the session with the stored tokens.
    const auto client = getHttpClient(getUserAgent(), preferences);
    registry.registerSingletonSafe(client);
    // The browser sign-in trusts what the backend's client trusts (the development backend plays
    // Google's part there).
    const auto google = std::make_shared<DesktopGoogleSignInHelper>(
        DesktopGoogleSignInHelper::settingsOf(BuildVariant::current()), client->options().ssl);
    registry.registerSingletonSafe<GoogleSignInHelper>(google);
    // Discovery runs for the whole program; it joins the account's exchange once the home screen
    // hands it the broker settings, and only then makes the shared broker connection.
    const auto discoverer = std::make_shared<DeviceDiscovererImpl>();
    registry.registerSingletonSafe<DeviceDiscoverer>(discoverer);

    // Storage sits on the same preferences; the user and subject repositories, the clean-up,
    // registration and the root router all take this one instance.
    const auto storage = std::make_shared<StorageRepositoryImpl>(preferences);
    registry.registerSingletonSafe<StorageRepository>(storage);
    // One sign-in state shared by the clean-up, the logout use case and the root router.
    const auto signInState = std::make_shared<SignInState>();
    registry.registerSingletonSafe(signInState);
    // The push channel trusts what the backend's client trusts; it connects once the notifications
    // service starts.
    PushChannel::Options pushOptions;
    // The push URL is derived from the current variant's base URL, so initVariant must have run
    // before this function.
    pushOptions.url = PushChannel::defaultUrl(BuildVariant::current().baseUrl);
    pushOptions.ssl = client->options().ssl;
    const auto push = std::make_shared<PushChannel>(pushOptions, preferences);
    // The same channel under two types: consumers asking for PushChannel or for PushMessaging get
    // one object.
    registry.registerSingletonSafe(push);
    registry.registerSingletonSafe<PushMessaging>(push);
    // One image cache shared by the avatar loader and SaveSubjectUseCase.
    const auto images = std::make_shared<NetworkImageCache>();
    registry.registerSingletonSafe(images);
    registry.registerSingletonSafe(std::make_shared<AvatarImageLoader>(client, preferences, images));
    const auto devices = std::make_shared<DeviceRepositoryImpl>(client, preferences);
    registry.registerSingletonSafe<DeviceRepository>(devices);
    // The user repository takes the push channel, so push must be made first.
    const auto users = std::make_shared<UserRepositoryImpl>(client, storage, preferences, push);
    registry.registerSingletonSafe<UserRepository>(users);
    const auto serverSettings = std::make_shared<ServerSettingsRepositoryImpl>(client, preferences);
    registry.registerSingletonSafe<ServerSettingsRepository>(serverSettings);
    // MQTT settings are built from the device and server-settings repositories, so both must
    // already exist.
    registry.registerSingletonSafe<MqttSettingsRepository>(
        std::make_shared<MqttSettingsRepositoryImpl>(devices, serverSettings));
    const auto subjects = std::make_shared<SubjectsRepositoryImpl>(client, preferences, storage);
    registry.registerSingletonSafe<SubjectsRepository>(subjects);
    // Wraps the discoverer registered above. GetDevicesWithStateUseCase uses the discoverer
    // directly, while GetSubjectsWithStateUseCase goes through this repository.
    const auto discovery = std::make_shared<DeviceDiscoveryRepositoryImpl>(discoverer);
    registry.registerSingletonSafe<DeviceDiscoveryRepository>(discovery);
    const auto notifications = std::make_shared<NotificationsRepositoryImpl>(client, preferences);
    registry.registerSingletonSafe<NotificationsRepository>(notifications);
    const auto appLogs = std::make_shared<AppLogReposiotryImpl>(database, preferences);
    registry.registerSingletonSafe<AppLogRepository>(appLogs);
    const auto feedback = std::make_shared<FeedbackRepositoryImpl>(client, preferences);
    registry.registerSingletonSafe<FeedbackRepository>(feedback);
    registry.registerSingletonSafe<SubjectNotificationsRepository>(
        std::make_shared<SubjectNotificationsRepositoryImpl>(client, preferences));
    // The services are passed in the field order of NotificationsService::Services; PlatformHelper
    // comes back from the registry.
    registry.registerSingletonSafe(std::make_shared<NotificationsService>(NotificationsService::Services {
        notifications, subjects, users, preferences, registry.getShared<PlatformHelper>(), push }));
    const auto cleanData = std::make_shared<CleanDataUseCase>(
        storage, subjects, devices, users, signInState, registry.getShared<PlatformHelper>());
    registry.registerSingletonSafe(cleanData);
    // Only after cleanData exists: the client's sessionEnded signal now runs this clean-up, which
    // is held weakly.
    cleanWhenSessionEnds(*client, cleanData);
    // Logout takes the sign-in helper and the discoverer as well as the clean-up, so signing out
    // reaches both.
    registry.registerSingletonSafe(
        std::make_shared<LogoutUseCase>(devices, users, google, discoverer, cleanData, signInState));
    registry.registerSingletonSafe(std::make_shared<GetDevicesWithStateUseCase>(users, devices, discoverer));
    registry.registerSingletonSafe(std::make_shared<GetSubjectsWithStateUseCase>(users, subjects, discovery));
    registry.registerSingletonSafe(std::make_shared<SaveSubjectUseCase>(users, subjects, images));
    registry.registerSingletonSafe(std::make_shared<RegisterUserUseCase>(devices, users, storage));
    registry.registerSingletonSafe(std::make_shared<SendFeedbackUseCase>(appLogs, feedback, preferences));

    // The screens' catalogue, in the first of the user's languages that the station speaks. Made
    // only when none is registered yet (a test registers its language first): making one also
    // sets the application's layout direction, which dialogs follow.
    if (!registry.getIfRegistered<LocalizationScope>())
        registry.registerSingletonSafe(std::make_shared<LocalizationScope>(QLocale::system().uiLanguages()));

    // The routers over the features' routes, and the error dialog's decisions.
    const auto tables = std::make_shared<RouteTables>();
    // Every feature's addRoutes runs before the routers below are given tables->root,
    // tables->dialogs and tables->settings, so the routers see every route.
    for (const FeatureEntry& feature : features())
        feature.addRoutes(*tables);
    registry.registerSingletonSafe(tables);
    const auto routerConfiguration = std::make_shared<RouterConfiguration>(storage, signInState, tables->root, tables->dialogs);
    registry.registerSingletonSafe(routerConfiguration);
    registry.registerSingletonSafe(std::make_shared<SettingsRouterConfiguration>(tables->settings));
    // The error dialog's decisions can clean data, reach the device repository and navigate
    // through the root router.
    registry.registerSingletonSafe(std::make_shared<ErrorHandler>(cleanData, devices, routerConfiguration));

    // The second walk over the same list: each feature registers its own services after every
    // layer service above, in the list's order.
    for (const FeatureEntry& feature : features())
        feature.registerServices(registry);
}
