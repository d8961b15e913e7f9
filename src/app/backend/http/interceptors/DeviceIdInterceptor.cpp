/*
 * Stamps each outgoing call with the registry's device id; while none is known the header is left
 * out.
 */
#include "backend/http/interceptors/DeviceIdInterceptor.h"

#include "core/ServiceRegistry.h"

void DeviceIdInterceptor::onRequest(HttpCall& call)
{
    if (const auto deviceId = ServiceRegistry::instance().deviceId())
        call.setHeader("x-device-uuid", deviceId->toUtf8());
}
