#pragma once

#include <QObject>
#include <QString>

// The media connection to the subject's camera unit, as the screens show it.
namespace ConnectionStatuses {
Q_NAMESPACE
enum class ConnectionStatus { connecting, connected, disconnected };
Q_ENUM_NS(ConnectionStatus)
} // namespace ConnectionStatuses
using ConnectionStatus = ConnectionStatuses::ConnectionStatus;

// The catalogue key of its text: "Connecting", "Connected", "Disconnected".
QString connectionStatusTextKey(ConnectionStatus status);
