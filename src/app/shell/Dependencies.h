#pragma once

// Creates every long-lived service once, in a fixed order, and registers it in the service
// registry; each service is registered after the services its constructor resolves.
void initDependencies();
