/*
 * Gives each broker connection state its lower-case name.
 */
#include "messaging/BrokerConnectionState.h"

QString brokerConnectionStateName(BrokerConnectionState state)
{
    switch (state) {
    case BrokerConnectionState::disconnecting:
        return QStringLiteral("disconnecting");
    case BrokerConnectionState::disconnected:
        return QStringLiteral("disconnected");
    case BrokerConnectionState::connecting:
        return QStringLiteral("connecting");
    case BrokerConnectionState::connected:
        return QStringLiteral("connected");
    case BrokerConnectionState::faulted:
        return QStringLiteral("faulted");
    }
    // Reached only by a value outside the five enumerators, such as one cast from an integer.
    return QStringLiteral("unknown");
}
