#pragma once

// Creates every long-lived service once, in a fixed order, and registers it in the service
// registry; each service is registered after the services its constructor takes. The layers'
// services come first (core, logging, backend, discovery, then the user interface with the
// routers over the features' routes), then each feature's own.
void initDependencies();
