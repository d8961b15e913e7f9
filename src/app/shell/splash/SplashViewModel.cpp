/*
 * Decides where the app starts. loadSettings clears an earlier failure and runs decide. decide
 * loads the server settings, the device id and the stored user, and a failure in any of these
 * aborts the chain; it then reads the onboarding flag. A stored user marks the root router as
 * signed in and leads to /home. Otherwise a finished onboarding leads to /auth and anything else
 * to /onboarding. A failure is logged, published and kept as the localized failure text.
 */
#include "shell/splash/SplashViewModel.h"

#include "backend/repository/DeviceRepository.h"
#include "backend/repository/ServerSettingsRepository.h"
#include "backend/repository/StorageRepository.h"
#include "backend/repository/UserRepository.h"
#include "l10n/LocalizationScope.h"
#include "logging/Logger.h"
#include "shell/ErrorMessage.h"
#include "shell/ExecuteSafeAsync.h"
#include "shell/ServiceRegistry.h"
#include "shell/navigation/RouterConfiguration.h"

// Resolves every collaborator from the registry, so they must be registered before QML creates a
// splash.
SplashViewModel::SplashViewModel(QObject* parent)
    : SplashViewModel(ServiceRegistry::instance().getShared<ServerSettingsRepository>(),
        ServiceRegistry::instance().getShared<DeviceRepository>(),
        ServiceRegistry::instance().getShared<StorageRepository>(),
        ServiceRegistry::instance().getShared<UserRepository>(), &RouterConfiguration::getInstance(), parent)
{ }

SplashViewModel::SplashViewModel(std::shared_ptr<ServerSettingsRepository> settings,
    std::shared_ptr<DeviceRepository> devices, std::shared_ptr<StorageRepository> storage,
    std::shared_ptr<UserRepository> users, RouterConfiguration* router, QObject* parent)
    : BaseViewModel(parent)
    , m_settings(std::move(settings))
    , m_devices(std::move(devices))
    , m_storage(std::move(storage))
    , m_users(std::move(users))
    , m_router(router)
{
    // The subjects repository calls a subject without a name by this word.
    if (const auto scope = ServiceRegistry::instance().getIfRegistered<LocalizationScope>())
        ServiceRegistry::instance().setProperty(scope->text(QStringLiteral("baby")), RegistryProperty::defaultSubject);
}

void SplashViewModel::loadSettings()
{
    if (!m_failure.isEmpty()) {
        m_failure.clear();
        Q_EMIT failureChanged();
    }
    run([this]() -> QCoro::Task<void> { co_await decide(); });
}

QCoro::Task<void> SplashViewModel::decide()
{
    auto steps = [this]() -> QCoro::Task<QString> {
        (co_await m_settings->getSettings()).rethrowIfFailure();
        (co_await m_devices->getDeviceId()).rethrowIfFailure();
        const std::optional<UserResponse> user = (co_await m_storage->getUser()).valueOrThrow();
        // A failed onboarding read doesn't abort the chain; it counts as not onboarded.
        const Result<bool> onboarded = co_await m_users->hasFinishedOnboarding();
        if (user) {
            m_router->setIsLoggedIn(true);
            co_return QStringLiteral("/home");
        }
        // For example, no stored user and a failed onboarding read lead to /onboarding.
        co_return onboarded.isSuccess() && *onboarded.value() ? QStringLiteral("/auth") : QStringLiteral("/onboarding");
    };
    const Result<QString> decision = co_await executeSafeAsync<QString>(std::move(steps));
    // A view model disposed while the steps ran neither navigates nor touches its failure.
    if (isDisposed())
        co_return;
    if (decision.isSuccess()) {
        Q_EMIT navigateEvent(*decision.value());
        co_return;
    }
    Logger::error(LogType::flow, QStringLiteral("Load settings failed: ") + decision.exceptionText());
    publishError(decision.exception());
    // Without a registered localization scope, the default localizations supply the text.
    const auto scope = ServiceRegistry::instance().getIfRegistered<LocalizationScope>();
    m_failure
        = scope ? errorMessage(*decision.exception(), *scope->localizations()) : errorMessage(*decision.exception());
    Q_EMIT failureChanged();
}
