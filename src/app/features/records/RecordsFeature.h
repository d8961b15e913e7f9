#pragma once

class ServiceRegistry;
struct RouteTables;

// The recorded clips of the account's children ("/records", a dialog home's menu and a clicked clip
// notification open by path).
namespace RecordsFeature {
void registerServices(ServiceRegistry& registry);
void addRoutes(RouteTables& tables);
} // namespace RecordsFeature
