/*
 * Converts ConnectivityState to and from wire strings by position in a single table.
 */
#include "backend/model/monitoring/ConnectivityState.h"

#include <array>

namespace {

// The order must match the enumerators exactly, since the enum value is the index. For example,
// wifi (4) maps to "wifi".
constexpr std::array kConnectivityValues { "edge", "3g", "lte", "5g", "wifi", "ethernet", "vpn", "p2p", "unknown" };

} // namespace

QString connectivityStateValue(ConnectivityState state)
{
    return QLatin1String(kConnectivityValues[std::size_t(state)]);
}

ConnectivityState connectivityStateFromValue(const QString& value)
{
    // The comparison is case-sensitive, and text with no match gives unknown.
    for (std::size_t i = 0; i < kConnectivityValues.size(); ++i) {
        if (value == QLatin1String(kConnectivityValues[i]))
            return ConnectivityState(i);
    }
    return ConnectivityState::unknown;
}
