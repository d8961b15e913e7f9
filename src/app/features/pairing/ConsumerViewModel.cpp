/*
 * Pairs this device as a consumer using a code typed on the screen. codeChanged() starts an
 * attempt on the PairingRepository, and the repository's signals report a decline, a success or a
 * failure. An attempt counter lets only the newest attempt's result set the waiting flag, and
 * stopPairing() or disposal invalidates any attempt under way.
 */
#include "features/pairing/ConsumerViewModel.h"

#include "backend/storage/SignInState.h"
#include "core/Required.h"
#include "core/ServiceRegistry.h"
#include "features/pairing/PairingRepository.h"
#include "logging/Logger.h"

// Both dependencies come from the service registry, which must have them registered before QML
// creates this object.
ConsumerViewModel::ConsumerViewModel(QObject* parent)
    : ConsumerViewModel(ServiceRegistry::instance().getShared<PairingRepository>(),
        ServiceRegistry::instance().getShared<SignInState>(), parent)
{ }

ConsumerViewModel::ConsumerViewModel(
    std::shared_ptr<PairingRepository> repository, std::shared_ptr<SignInState> signInState, QObject* parent)
    : BaseViewModel(parent)
    , m_repository(required(std::move(repository), "ConsumerViewModel", "the pairing repository"))
    , m_signInState(required(std::move(signInState), "ConsumerViewModel", "the sign-in state"))
{
    listen(m_repository.get(), &PairingRepository::pairingResponseChanged, this, [this] {
        const auto response = m_repository->pairingResponse();
        // An absent or accepted response emits nothing here; success arrives through authEvent.
        if (response && !response->accepted)
            Q_EMIT pairingDeclined();
    });
    listen(m_repository.get(), &PairingRepository::authEvent, this, [this] {
        // The sign-in state is set before paired() so that whatever comes next already sees the
        // user as logged in.
        m_signInState->setIsLoggedIn(true);
        Q_EMIT paired();
    });
    listen(m_repository.get(), &PairingRepository::pairingFailed, this, [this](const ExceptionPtr& exception) {
        // Waiting is cleared first so the screen leaves its waiting state as the error shows.
        setWaiting(false);
        publishError(exception);
    });
}

void ConsumerViewModel::componentComplete()
{
    // Declared inside its screen, the view model would die with the screen's items while an attempt
    // is still under way. The screen disposes it instead.
    setParent(nullptr);
}

void ConsumerViewModel::codeChanged(const QString& code)
{
    // A partial code starts nothing; each complete code starts a new attempt.
    if (code.size() != codeLength)
        return;
    // Example: codes start attempts 1 and 2; when attempt 1's result arrives, m_attempt is already
    // 2, so that result is dropped.
    const quint64 attempt = ++m_attempt;
    // Waiting stays off until the repository has accepted the start.
    setWaiting(false);
    run([this, attempt, code]() -> QCoro::Task<void> {
        const Result<void> started = co_await m_repository->startPairingAsConsumer(code);
        // Disposal, a newer code or a stop makes this result stale.
        if (isDisposed() || attempt != m_attempt)
            co_return;
        if (!started.isSuccess()) {
            Logger::error(LogType::pairing, QStringLiteral("Pairing as consumer failed: ") + started.exceptionText());
            publishError(started.exception());
            co_return;
        }
        setWaiting(true);
    });
}

void ConsumerViewModel::stopPairing()
{
    // Bumping the counter drops the result of any start still in flight.
    ++m_attempt;
    setWaiting(false);
    // The repository lives as long as the program; its stop needs nobody to wait for it.
    m_repository->stopPairingAsConsumer();
}

void ConsumerViewModel::onDispose()
{
    stopPairing();
}

void ConsumerViewModel::setWaiting(bool waiting)
{
    // After disposal the flag no longer changes, and no signal goes to a screen being torn down.
    if (isDisposed() || m_waiting == waiting)
        return;
    m_waiting = waiting;
    Q_EMIT waitingChanged();
}
