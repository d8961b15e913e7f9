#pragma once

class ServiceRegistry;
struct RouteTables;

// The log viewer on "/logs", for support: reachable whatever the session.
namespace LogsFeature {
void registerServices(ServiceRegistry& registry);
void addRoutes(RouteTables& tables);
} // namespace LogsFeature
