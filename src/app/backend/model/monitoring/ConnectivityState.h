#pragma once

#include <QObject>
#include <QString>

// How the camera unit is connected to the internet.
namespace ConnectivityStates {
Q_NAMESPACE
enum class ConnectivityState { edge, threeG, lte, fiveG, wifi, ethernet, vpn, p2p, unknown };
Q_ENUM_NS(ConnectivityState)
} // namespace ConnectivityStates
using ConnectivityState = ConnectivityStates::ConnectivityState;

// The wire value: "edge", "3g", "lte", "5g", "wifi", "ethernet", "vpn", "p2p", "unknown".
QString connectivityStateValue(ConnectivityState state);
// Exactly one of the wire values; anything else is unknown.
ConnectivityState connectivityStateFromValue(const QString& value);
