/*
 * Returns the provider already in the service registry if there is one; otherwise a new
 * implementation is registered first and then returned.
 */
#include "messaging/MqttProvider.h"

#include "core/ServiceRegistry.h"
#include "messaging/MqttProviderImpl.h"

std::shared_ptr<MqttProvider> MqttProvider::mqttProvider()
{
    auto& registry = ServiceRegistry::instance();
    if (auto existing = registry.getIfRegistered<MqttProvider>())
        return existing;
    registry.registerSingletonSafe<MqttProvider>(MqttProviderImpl::make());
    return registry.getShared<MqttProvider>();
}
