/*
 * Plugs pairing into the app in two steps. registerServices builds PairingRepositoryImpl from
 * services already in the registry, registers it under the PairingRepository interface, and then
 * builds the code use case on top of it. addRoutes puts the choice, producer and consumer screens
 * in the root table, a second producer route in the settings table and the add-device dialog in
 * the dialog table.
 */
#include "features/pairing/PairingFeature.h"

#include "backend/http/HttpClient.h"
#include "backend/repository/DeviceRepository.h"
#include "backend/repository/MqttSettingsRepository.h"
#include "backend/repository/NotificationsRepository.h"
#include "backend/repository/StorageRepository.h"
#include "backend/repository/UserRepository.h"
#include "backend/storage/PreferenceStore.h"
#include "core/ServiceRegistry.h"
#include "features/pairing/PairingRepositoryImpl.h"
#include "features/pairing/ProducePairingCodeUseCase.h"
#include "ui/navigation/RouteTables.h"

namespace PairingFeature {

void registerServices(ServiceRegistry& registry)
{
    registry.registerSingletonSafe<PairingRepository>(
        std::make_shared<PairingRepositoryImpl>(registry.getShared<HttpClient>(), registry.getShared<PreferenceStore>(),
            registry.getShared<DeviceRepository>(), registry.getShared<UserRepository>(),
            registry.getShared<MqttSettingsRepository>(), registry.getShared<NotificationsRepository>()));
    // The use case reads back the PairingRepository registered just above, so the two
    // registrations must keep this order.
    registry.registerSingletonSafe(std::make_shared<ProducePairingCodeUseCase>(registry.getShared<DeviceRepository>(),
        registry.getShared<StorageRepository>(), registry.getShared<PairingRepository>()));
}

void addRoutes(RouteTables& tables)
{
    tables.root.append(Route::toScreen(QStringLiteral("/pairOptions"), "features/pairing/PairOptionsScreen.qml"));
    // The producer screen serves both the root and the settings tables; the inSettings property it
    // gets is false here and true in the settings route.
    tables.root.append(Route::toScreen(QStringLiteral("/producer"), "features/pairing/ProducerScreen.qml",
        { { QStringLiteral("inSettings"), false } }));
    tables.root.append(Route::toScreen(QStringLiteral("/consumer"), "features/pairing/ConsumerScreen.qml"));
    tables.settings.append(Route::toScreen(QStringLiteral("/settings/producer"), "features/pairing/ProducerScreen.qml",
        { { QStringLiteral("inSettings"), true } }));
    tables.dialogs.append(Route::toScreen(QStringLiteral("/addDevice"), "features/pairing/AddDeviceDialog.qml"));
}

} // namespace PairingFeature
