/*
 * Reads the broker password from the environment, else the built-in value.
 */
#include "messaging/MqttDefaultPassword.h"

#include <QtGlobal>

QString mqttDefaultPassword()
{
    return qEnvironmentVariable("WIMSY_MQTT_DEFAULT_PASSWORD", QStringLiteral(WIMSY_DEFAULT_MQTT_PASSWORD));
}
