#pragma once

class ServiceRegistry;
struct RouteTables;

// The account's children: the selection of children to monitor ("/selectSubjects", a dialog home
// and the monitoring screen open by path).
namespace SubjectsFeature {
void registerServices(ServiceRegistry& registry);
void addRoutes(RouteTables& tables);
} // namespace SubjectsFeature
