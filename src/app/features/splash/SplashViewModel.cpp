/*
 * Runs ChooseStartScreenUseCase and either emits the path to navigate to or keeps a failure
 * message. loadSettings serves both as the first run and as the retry. The catalogue is optional:
 * without it the default subject name is not set and error messages are built without
 * localizations.
 */
#include "features/splash/SplashViewModel.h"

#include "core/ServiceRegistry.h"
#include "features/splash/ChooseStartScreenUseCase.h"
#include "l10n/LocalizationScope.h"
#include "logging/Logger.h"
#include "ui/dialogs/ErrorMessage.h"

SplashViewModel::SplashViewModel(QObject* parent)
    : SplashViewModel(ServiceRegistry::instance().getShared<ChooseStartScreenUseCase>(),
        ServiceRegistry::instance().getIfRegistered<LocalizationScope>(), parent)
{ }

SplashViewModel::SplashViewModel(std::shared_ptr<ChooseStartScreenUseCase> chooseStartScreen,
    std::shared_ptr<LocalizationScope> localizations, QObject* parent)
    : BaseViewModel(parent)
    , m_chooseStartScreen(std::move(chooseStartScreen))
    , m_localizations(std::move(localizations))
{
    // The subjects repository calls a subject without a name by this word.
    if (m_localizations)
        ServiceRegistry::instance().setDefaultSubject(m_localizations->text(QStringLiteral("baby")));
}

void SplashViewModel::loadSettings()
{
    // A retry clears the last message first, so the screen stops showing it while the decision
    // runs again.
    if (!m_failure.isEmpty()) {
        m_failure.clear();
        Q_EMIT failureChanged();
    }
    run([this]() -> QCoro::Task<void> { co_await decide(); });
}

QCoro::Task<void> SplashViewModel::decide()
{
    const Result<QString> decision = co_await m_chooseStartScreen->execute();
    // Nothing is emitted or stored for a view model that was disposed while the decision ran.
    if (isDisposed())
        co_return;
    if (decision.isSuccess()) {
        Q_EMIT navigateEvent(*decision.value());
        co_return;
    }
    Logger::error(LogType::flow, QStringLiteral("Load settings failed: ") + decision.exceptionText());
    // The error is both published and kept in failure, where it stays until the next loadSettings.
    publishError(decision.exception());
    m_failure = m_localizations ? errorMessage(*decision.exception(), *m_localizations->localizations())
                                : errorMessage(*decision.exception());
    Q_EMIT failureChanged();
}
