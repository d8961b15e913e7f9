#pragma once

class ServiceRegistry;
struct RouteTables;

// Pairing by a five-digit code or its QR picture: the pairing repository and the code use case,
// the choice "/pairOptions", showing a code ("/producer", and "/settings/producer" in the settings
// dialog) and entering one ("/consumer"). Nothing else names its classes.
namespace PairingFeature {
void registerServices(ServiceRegistry& registry);
void addRoutes(RouteTables& tables);
} // namespace PairingFeature
