#pragma once

#include <QString>

// The engine's ICE connection state, in the engine's order. "new" is a keyword, hence `fresh`; its
// name is still "new". `count` is never reported by this engine but keeps its place.
enum class IceConnectionState {
    fresh,
    checking,
    completed,
    connected,
    count,
    failed,
    disconnected,
    closed,
};

inline QString iceConnectionStateName(IceConnectionState state)
{
    switch (state) {
    case IceConnectionState::fresh:
        return QStringLiteral("new");
    case IceConnectionState::checking:
        return QStringLiteral("checking");
    case IceConnectionState::completed:
        return QStringLiteral("completed");
    case IceConnectionState::connected:
        return QStringLiteral("connected");
    case IceConnectionState::count:
        return QStringLiteral("count");
    case IceConnectionState::failed:
        return QStringLiteral("failed");
    case IceConnectionState::disconnected:
        return QStringLiteral("disconnected");
    case IceConnectionState::closed:
        return QStringLiteral("closed");
    }
    return {};
}
