#pragma once

#include <QString>

// This platform's API key for the calls that authenticate with "X-API-Key": the deployment setting
// WIMSY_API_KEY from the environment, else the value the build was configured with. Never logged.
QString platformApiKey();
