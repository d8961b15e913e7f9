#include "features/monitoring/MonitoringFeature.h"

#include "backend/repository/MqttSettingsRepository.h"
#include "backend/repository/SubjectsRepository.h"
#include "backend/repository/UserRepository.h"
#include "core/ServiceRegistry.h"
#include "core/StartOptions.h"
#include "discovery/DeviceDiscoverer.h"
#include "features/monitoring/MonitorOnStart.h"
#include "features/monitoring/liveness/LivenessAlarm.h"
#include "features/monitoring/liveness/SoundEffectAlarmSound.h"
#include "features/monitoring/settings/MonitoringSettingsRoutes.h"
#include "logging/Logger.h"
#include "ui/navigation/RouteTables.h"
#include "ui/navigation/RouterConfiguration.h"

namespace MonitoringFeature {

void registerServices(ServiceRegistry& registry)
{
    // One alarm for every watched child: it wakes the parent when one can no longer be heard.
    auto sound = std::make_unique<SoundEffectAlarmSound>();
    sound->onFailure = [](const QString& reason) {
        Logger::error(LogType::subject, QStringLiteral("Liveness alarm cannot play: ") + reason);
    };
    registry.registerSingletonSafe(std::make_shared<LivenessAlarm>(std::move(sound)));
    // The screen's scope makes its view models and registers them while it shows. A start asked to
    // open monitoring (development variant, `--monitor`) waits for the home screen.
    const auto options = registry.getIfRegistered<StartOptions>();
    if (options && options->monitor) {
        MonitorOnStart::Services services { registry.getIfRegistered<UserRepository>(),
            registry.getIfRegistered<SubjectsRepository>(), registry.getIfRegistered<MqttSettingsRepository>(),
            registry.getIfRegistered<DeviceDiscoverer>() };
        registry.registerSingletonSafe(std::make_shared<MonitorOnStart>(
            *options->monitor, registry.get<RouterConfiguration>().mainContext(), std::move(services)));
    }
}

void addRoutes(RouteTables& tables)
{
    // The subjects to watch travel as the route's extra value: a list of their records as maps.
    tables.root.append(Route::toScreen(QStringLiteral("/master"), "features/monitoring/screen/MasterScreen.qml"));
    tables.monitoringSettings = &monitoringSettingsRoutes;
}

} // namespace MonitoringFeature
