#pragma once

class ServiceRegistry;
struct RouteTables;

// The settings dialog ("/settings", opened from home's menu) with its own router: the settings
// page "/", the account "/settings/account", the change of password "/changePassword" (also on the
// window's router) and the account's devices "/settings/devices".
namespace SettingsFeature {
void registerServices(ServiceRegistry& registry);
void addRoutes(RouteTables& tables);
} // namespace SettingsFeature
