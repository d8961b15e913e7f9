/*
 * Watches one peer connection and keeps asking it to renegotiate while its ICE link is down.
 * configure stores the action and subscribes to the ICE state, the connection state and the stop.
 * ICE states start or cancel the one-shot timer, while connection states are only recorded in
 * m_lastState. Each expiry checks that recorded state, runs the action and re-arms the timer, so
 * the action repeats every interval until ICE is up or the connection is connected or closed.
 */
#include "media/PeerConnectionReconnecter.h"

#include "media/PeerConnection.h"

PeerConnectionReconnecter::PeerConnectionReconnecter(
    std::unique_ptr<WatchdogTimer> timer, std::chrono::milliseconds interval)
    : m_timer(std::move(timer))
    , m_interval(interval)
{ }

void PeerConnectionReconnecter::configure(PeerConnection* peerConnection, std::function<void()> action)
{
    // Stored before the null check, so without a peer connection the action can still run once the
    // two state calls are made by hand.
    m_action = std::move(action);
    if (!peerConnection)
        return;
    connect(peerConnection, &PeerConnection::iceConnectionStateChanged, this,
        &PeerConnectionReconnecter::iceConnectionStateChanged);
    connect(peerConnection, &PeerConnection::connectionStateChanged, this,
        &PeerConnectionReconnecter::connectionStateChanged);
    // A stopped peer connection reports nothing more; a timer left running would only cycle idly.
    connect(peerConnection, &PeerConnection::stopped, this, [this] {
        disconnect(this);
        // Cancelling clears the stored expiry too, so nothing fires after the stop.
        invalidateTimer();
    });
    // Calling both handlers with the current values starts or idles the watchdog at once, instead
    // of waiting for the next change.
    iceConnectionStateChanged(peerConnection->iceConnectionState());
    connectionStateChanged(peerConnection->connectionState());
}

void PeerConnectionReconnecter::startTimer()
{
    // Restarting replaces any pending expiry, so the countdown begins again. For example, with
    // 5000 ms, "checking" and then "disconnected" 3 s later give one expiry at 8 s, not two.
    m_timer->start(m_interval, [this] { renegotiatiateIfNeeded(); });
}

void PeerConnectionReconnecter::invalidateTimer()
{
    m_timer->cancel();
}

void PeerConnectionReconnecter::renegotiatiateIfNeeded()
{
    // Connected or closed means there is nothing to renegotiate. This is checked only at expiry,
    // so a state recorded between expiries can still let one run happen.
    if (m_lastState == PeerConnectionState::closed || m_lastState == PeerConnectionState::connected) {
        invalidateTimer();
        return;
    }
    if (m_action)
        m_action();
    startTimer();
}

void PeerConnectionReconnecter::iceConnectionStateChanged(IceConnectionState state)
{
    switch (state) {
    case IceConnectionState::completed:
    case IceConnectionState::connected:
    case IceConnectionState::closed:
        invalidateTimer();
        break;
    case IceConnectionState::fresh:
    case IceConnectionState::checking:
    case IceConnectionState::count:
    case IceConnectionState::failed:
    case IceConnectionState::disconnected:
        startTimer();
        break;
    }
}

void PeerConnectionReconnecter::connectionStateChanged(PeerConnectionState state)
{
    m_lastState = state;
}
