/*
 * Connects the code screen to the pairing repository. getPairingCode produces a code through the
 * use case, keeps it for the code property, and then asks the repository to start pairing as
 * producer. The repository's request, auth and failure signals come back out as pairingRequested,
 * pairingCompleted and published errors. Disposal, or a code that arrives after disposal, leads to
 * stopProducing, which asks the repository in a run of its own to stop pairing as producer.
 */
#include "features/pairing/ProducerViewModel.h"

#include "backend/storage/SignInState.h"
#include "core/Required.h"
#include "core/ServiceRegistry.h"
#include "features/pairing/PairingRepository.h"
#include "features/pairing/ProducePairingCodeUseCase.h"
#include "logging/Logger.h"

ProducerViewModel::ProducerViewModel(QObject* parent)
    : ProducerViewModel(ServiceRegistry::instance().getShared<ProducePairingCodeUseCase>(),
        ServiceRegistry::instance().getShared<PairingRepository>(),
        ServiceRegistry::instance().getShared<SignInState>(), parent)
{ }

ProducerViewModel::ProducerViewModel(std::shared_ptr<ProducePairingCodeUseCase> produceCode,
    std::shared_ptr<PairingRepository> repository, std::shared_ptr<SignInState> signInState, QObject* parent)
    : BaseViewModel(parent)
    , m_produceCode(required(std::move(produceCode), "ProducerViewModel", "the pairing-code use case"))
    , m_repository(required(std::move(repository), "ProducerViewModel", "the pairing repository"))
    , m_signInState(required(std::move(signInState), "ProducerViewModel", "the sign-in state"))
{
    // Only a present request is passed on, so a change that clears the request emits nothing.
    listen(m_repository.get(), &PairingRepository::pairingRequestChanged, this, [this] {
        if (const auto request = m_repository->pairingRequest())
            Q_EMIT pairingRequested(request->deviceName);
    });
    listen(m_repository.get(), &PairingRepository::authEvent, this, [this] {
        // When already signed in, nothing about the sign-in state changes. Otherwise the state is
        // set before the signal, so whatever reacts to pairingCompleted(false) already sees the
        // user as logged in.
        if (m_signInState->isLoggedIn() == true) {
            Q_EMIT pairingCompleted(true);
            return;
        }
        m_signInState->setIsLoggedIn(true);
        Q_EMIT pairingCompleted(false);
    });
    listen(m_repository.get(), &PairingRepository::pairingFailed, this,
        [this](const ExceptionPtr& exception) { publishError(exception); });
}

void ProducerViewModel::componentComplete()
{
    // Declared inside its screen, the view model would die with the screen's items while the code
    // is still on its way or being deleted. The screen disposes it instead.
    setParent(nullptr);
}

void ProducerViewModel::getPairingCode()
{
    run([this]() -> QCoro::Task<void> {
        const Result<QString> code = co_await m_produceCode->execute();
        if (isDisposed()) {
            // The screen closed while the code was on its way: unless another screen's run took
            // over, the code goes at once.
            if (code.isSuccess() && m_repository->pairingCode() == *code.value())
                stopProducing();
            co_return;
        }
        if (!code.isSuccess()) {
            Logger::error(LogType::pairing, QStringLiteral("get Pairing code failed: ") + code.exceptionText());
            publishError(code.exception());
            co_return;
        }
        // The code is published before pairing starts, so the screen can show it while
        // startPairingAsProducer is still being awaited.
        m_code = *code.value();
        Q_EMIT codeChanged();
        const Result<void> started = co_await m_repository->startPairingAsProducer();
        // A failure that comes after disposal is only dropped, because no screen is left to show
        // it.
        if (!started.isSuccess() && !isDisposed()) {
            Logger::error(LogType::pairing, QStringLiteral("Pairing as producer failed: ") + started.exceptionText());
            publishError(started.exception());
        }
    });
}

void ProducerViewModel::confirmPairing()
{
    m_repository->confirmPairing();
}

void ProducerViewModel::declinePairing()
{
    m_repository->declinePairing();
}

void ProducerViewModel::onDispose()
{
    stopProducing();
}

void ProducerViewModel::stopProducing()
{
    // The lambda captures the repository's shared pointer and not this, so the stop call holds the
    // repository itself rather than reaching it through the view model.
    run([repository = m_repository]() -> QCoro::Task<void> {
        const Result<void> stopped = co_await repository->stopPairingAsProducer();
        if (!stopped.isSuccess())
            Logger::error(LogType::pairing, QStringLiteral("Failed to delete code: ") + stopped.exceptionText());
    });
}
