#pragma once

class ServiceRegistry;
struct RouteTables;

// Watching the children: the monitoring screen on "/master" and each camera unit's settings in a
// dialog of its own router. Nothing else names its classes.
namespace MonitoringFeature {
void registerServices(ServiceRegistry& registry);
void addRoutes(RouteTables& tables);
} // namespace MonitoringFeature
