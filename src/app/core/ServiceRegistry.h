#pragma once

#include <QString>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <typeindex>
#include <utility>

// The names of the registry's text properties.
namespace RegistryProperty {
inline const QString deviceId = QStringLiteral("deviceId");
inline const QString userId = QStringLiteral("userId");
inline const QString defaultSubject = QStringLiteral("degaultSubject");
} // namespace RegistryProperty

// The one process-wide map from (type, optional instance name) to a long-lived instance. Every
// registration is a singleton; the registry never creates anything itself. It also holds the named
// text properties "deviceId", "userId" and "degaultSubject".
//
// Thread-safe, because the log writer thread and library callbacks may look services up.
class ServiceRegistry {
public:
    static ServiceRegistry& instance();

    // Registers only when the key is free; a second registration under a used key is ignored and
    // the first instance stays. Returns whether this instance was registered.
    template <typename T>
    bool registerSingletonSafe(std::shared_ptr<T> service, const QString& instanceName = {})
    {
        std::lock_guard lock(m_mutex);
        return m_entries.try_emplace(Key{typeid(T), instanceName}, std::static_pointer_cast<void>(std::move(service)))
            .second;
    }

    template <typename T>
    std::shared_ptr<T> getIfRegistered(const QString& instanceName = {}) const
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_entries.find(Key{typeid(T), instanceName});
        if (found == m_entries.end())
            return nullptr;
        return std::static_pointer_cast<T>(found->second);
    }

    // Resolving a key that was never registered is a programming error.
    template <typename T>
    T& get(const QString& instanceName = {}) const
    {
        if (auto service = getIfRegistered<T>(instanceName))
            return *service;
        throw std::logic_error(missingKeyMessage(typeid(T), instanceName));
    }

    template <typename T>
    std::shared_ptr<T> getShared(const QString& instanceName = {}) const
    {
        if (auto service = getIfRegistered<T>(instanceName))
            return service;
        throw std::logic_error(missingKeyMessage(typeid(T), instanceName));
    }

    template <typename T>
    bool isRegistered(const QString& instanceName = {}) const
    {
        return getIfRegistered<T>(instanceName) != nullptr;
    }

    template <typename T>
    void unregister(const QString& instanceName = {})
    {
        std::lock_guard lock(m_mutex);
        m_entries.erase(Key{typeid(T), instanceName});
    }

    // Removes the registration of T that holds exactly this instance, whatever its name.
    template <typename T>
    void unregisterInstance(const T* service)
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            if (it->first.type == std::type_index(typeid(T)) && it->second.get() == service)
                it = m_entries.erase(it);
            else
                ++it;
        }
    }

    template <typename T>
    std::optional<T> getProperty(const QString& instanceName) const
    {
        if (auto value = getIfRegistered<T>(instanceName))
            return *value;
        return std::nullopt;
    }

    // Replaces whatever was stored under the name.
    template <typename T>
    void setProperty(T value, const QString& instanceName)
    {
        std::lock_guard lock(m_mutex);
        m_entries.insert_or_assign(Key{typeid(T), instanceName}, std::static_pointer_cast<void>(std::make_shared<T>(std::move(value))));
    }

    // The three named properties, each written and read through one accessor: this installation's
    // device id (written by the device repository), the signed-in user's id (the user repository)
    // and the localized name of a subject without one (the splash).
    std::optional<QString> deviceId() const { return getProperty<QString>(RegistryProperty::deviceId); }
    void setDeviceId(const QString& deviceId) { setProperty(deviceId, RegistryProperty::deviceId); }
    std::optional<QString> userId() const { return getProperty<QString>(RegistryProperty::userId); }
    void setUserId(const QString& userId) { setProperty(userId, RegistryProperty::userId); }
    std::optional<QString> defaultSubject() const { return getProperty<QString>(RegistryProperty::defaultSubject); }
    void setDefaultSubject(const QString& name) { setProperty(name, RegistryProperty::defaultSubject); }

    // Forgets every registration; only tests use it, to start each case from an empty registry.
    void reset();

private:
    struct Key {
        std::type_index type;
        QString name;
        bool operator<(const Key& other) const
        {
            if (type != other.type)
                return type < other.type;
            return name < other.name;
        }
    };

    static std::string missingKeyMessage(const std::type_info& type, const QString& instanceName);

    mutable std::mutex m_mutex;
    std::map<Key, std::shared_ptr<void>> m_entries;
};

