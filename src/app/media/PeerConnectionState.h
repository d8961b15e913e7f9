#pragma once

#include <QString>

// The engine's peer connection state, in the engine's order. "new" is a keyword, hence `fresh`; its
// name is still "new".
enum class PeerConnectionState {
    closed,
    failed,
    disconnected,
    fresh,
    connecting,
    connected,
};

inline QString peerConnectionStateName(PeerConnectionState state)
{
    switch (state) {
    case PeerConnectionState::closed:
        return QStringLiteral("closed");
    case PeerConnectionState::failed:
        return QStringLiteral("failed");
    case PeerConnectionState::disconnected:
        return QStringLiteral("disconnected");
    case PeerConnectionState::fresh:
        return QStringLiteral("new");
    case PeerConnectionState::connecting:
        return QStringLiteral("connecting");
    case PeerConnectionState::connected:
        return QStringLiteral("connected");
    }
    return {};
}
