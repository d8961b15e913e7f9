#pragma once

#include <QString>

// The broker password used when the server settings give none: the deployment setting
// WIMSY_MQTT_DEFAULT_PASSWORD from the environment, else the value the build was configured with.
// Never logged.
QString mqttDefaultPassword();
