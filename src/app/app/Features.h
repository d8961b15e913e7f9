#pragma once

#include <vector>

class ServiceRegistry;
struct RouteTables;

// One entry per feature folder: its services and its routes. Adding a feature is adding one line
// to the list in Features.cpp.
struct FeatureEntry {
    const char* name;
    void (*registerServices)(ServiceRegistry& registry);
    void (*addRoutes)(RouteTables& tables);
};

// Every feature of the station, in registration order.
const std::vector<FeatureEntry>& features();
