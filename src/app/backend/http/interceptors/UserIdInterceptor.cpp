#include "backend/http/interceptors/UserIdInterceptor.h"

#include "shell/ServiceRegistry.h"

void UserIdInterceptor::onRequest(HttpCall& call)
{
    if (const auto userId = ServiceRegistry::instance().getProperty<QString>(RegistryProperty::userId))
        call.setHeader("x-user-uuid", userId->toUtf8());
}
