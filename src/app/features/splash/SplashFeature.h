#pragma once

class ServiceRegistry;
struct RouteTables;

// The splash: the start-up decision on "/". Nothing else names its classes.
namespace SplashFeature {
void registerServices(ServiceRegistry& registry);
void addRoutes(RouteTables& tables);
} // namespace SplashFeature
