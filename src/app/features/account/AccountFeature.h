#pragma once

class ServiceRegistry;
struct RouteTables;

// Sign-in: the sign-in choice, e-mail login, registration, password reset and Google sign-in.
// Nothing else names its classes.
namespace AccountFeature {
void registerServices(ServiceRegistry& registry);
void addRoutes(RouteTables& tables);
} // namespace AccountFeature
