#pragma once

#include <QString>

// The state of the one broker connection, as the provider publishes it.
enum class BrokerConnectionState {
    disconnecting,
    disconnected,
    connecting,
    connected,
    faulted,
};

QString brokerConnectionStateName(BrokerConnectionState state);
