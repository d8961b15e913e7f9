/*
 * Stamps each outgoing call with the registry's user id; while none is known the header is left
 * out.
 */
#include "backend/http/interceptors/UserIdInterceptor.h"

#include "core/ServiceRegistry.h"

void UserIdInterceptor::onRequest(HttpCall& call)
{
    if (const auto userId = ServiceRegistry::instance().userId())
        call.setHeader("x-user-uuid", userId->toUtf8());
}
