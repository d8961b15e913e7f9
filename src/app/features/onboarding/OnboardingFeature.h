#pragma once

class ServiceRegistry;
struct RouteTables;

// The introduction on "/onboarding" and the FAQ dialog, which home opens by its path "/faq".
// Nothing else names their classes.
namespace OnboardingFeature {
void registerServices(ServiceRegistry& registry);
void addRoutes(RouteTables& tables);
} // namespace OnboardingFeature
