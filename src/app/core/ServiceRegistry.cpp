/*
 * Holds the registry as a function-local static and builds the error text for a lookup of a
 * missing key.
 */
#include "core/ServiceRegistry.h"

#include <cxxabi.h>

#include <cstdlib>

ServiceRegistry& ServiceRegistry::instance()
{
    static ServiceRegistry registry;
    return registry;
}

void ServiceRegistry::reset()
{
    // Destroy the services outside the lock: a destructor may log, and logging looks services up.
    std::map<Key, std::shared_ptr<void>> old;
    {
        std::lock_guard lock(m_mutex);
        // The swap empties the registry under the lock; the old entries are destroyed when `old`
        // leaves scope, after the lock is released.
        old.swap(m_entries);
    }
}

std::string ServiceRegistry::missingKeyMessage(const std::type_info& type, const QString& instanceName)
{
    int status = 0;
    // When demangling fails, the status is non-zero or the result null, and the raw type name is
    // used instead.
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string typeName = (status == 0 && demangled) ? demangled : type.name();
    std::free(demangled);
    std::string message = "No service registered under " + typeName;
    // An empty name is the unnamed registration, so nothing is added.
    if (!instanceName.isEmpty())
        message += " named \"" + instanceName.toStdString() + "\"";
    return message;
}
