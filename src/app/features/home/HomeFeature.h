#pragma once

class ServiceRegistry;
struct RouteTables;

// Home on "/home": where a signed-in user lands. Nothing else names its classes.
namespace HomeFeature {
void registerServices(ServiceRegistry& registry);
void addRoutes(RouteTables& tables);
} // namespace HomeFeature
