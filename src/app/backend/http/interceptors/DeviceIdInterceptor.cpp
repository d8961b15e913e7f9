#include "backend/http/interceptors/DeviceIdInterceptor.h"

#include "shell/ServiceRegistry.h"

void DeviceIdInterceptor::onRequest(HttpCall& call)
{
    if (const auto deviceId = ServiceRegistry::instance().getProperty<QString>(RegistryProperty::deviceId))
        call.setHeader("x-device-uuid", deviceId->toUtf8());
}
