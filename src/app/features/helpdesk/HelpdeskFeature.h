#pragma once

class ServiceRegistry;
struct RouteTables;

// The helpdesk: the help chat and the feedback form, a dialog on "/helpdesk".
namespace HelpdeskFeature {
void registerServices(ServiceRegistry& registry);
void addRoutes(RouteTables& tables);
} // namespace HelpdeskFeature
