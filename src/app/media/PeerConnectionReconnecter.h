#pragma once

#include "media/IceConnectionState.h"
#include "media/PeerConnectionState.h"
#include "media/WatchdogTimer.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

class PeerConnection;

// Watchdog of one peer connection: while its ICE connection is not established it asks the peer
// connection to renegotiate every interval (5 s), and it goes idle once ICE is up or the peer
// connection is connected or closed. It holds no media and sends nothing itself.
class PeerConnectionReconnecter : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultInterval { 5000 };

    explicit PeerConnectionReconnecter(
        std::unique_ptr<WatchdogTimer> timer, std::chrono::milliseconds interval = defaultInterval);

    // Listens to both state observables of the peer connection (each replays its current value now)
    // and to its stop, which cancels the pending timer. Without a peer connection the states come
    // only through the two state calls below.
    void configure(PeerConnection* peerConnection, std::function<void()> action);

    void startTimer();
    void invalidateTimer();
    void renegotiatiateIfNeeded();

    void iceConnectionStateChanged(IceConnectionState state);
    void connectionStateChanged(PeerConnectionState state);

    bool isTimerPending() const { return m_timer->isPending(); }
    PeerConnectionState lastConnectionState() const { return m_lastState; }

private:
    std::unique_ptr<WatchdogTimer> m_timer;
    std::chrono::milliseconds m_interval;
    std::function<void()> m_action;
    PeerConnectionState m_lastState = PeerConnectionState::fresh;
};
