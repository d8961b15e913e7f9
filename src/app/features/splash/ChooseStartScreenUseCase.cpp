/*
 * Decides the start path in a chain of awaited repository calls run inside executeSafeAsync.
 * Failures of the settings, device-id and stored-user steps are thrown through rethrowIfFailure
 * and valueOrThrow, which ends the chain. A failure of the onboarding query is not thrown. In the
 * development variant a missing stored user is replaced by a demo sign-in, and any user found
 * marks SignInState logged in.
 */
#include "features/splash/ChooseStartScreenUseCase.h"

#include "backend/repository/DeviceRepository.h"
#include "backend/repository/ServerSettingsRepository.h"
#include "backend/repository/StorageRepository.h"
#include "backend/repository/UserRepository.h"
#include "backend/storage/SignInState.h"
#include "core/BuildVariant.h"
#include "core/ExecuteSafeAsync.h"
#include "core/Required.h"
#include "features/splash/DemoAccount.h"
#include "logging/Logger.h"

ChooseStartScreenUseCase::ChooseStartScreenUseCase(std::shared_ptr<ServerSettingsRepository> settings,
    std::shared_ptr<DeviceRepository> devices, std::shared_ptr<StorageRepository> storage,
    std::shared_ptr<UserRepository> users, std::shared_ptr<SignInState> signInState)
    : m_settings(required(std::move(settings), "ChooseStartScreenUseCase", "the server-settings repository"))
    , m_devices(required(std::move(devices), "ChooseStartScreenUseCase", "the device repository"))
    , m_storage(required(std::move(storage), "ChooseStartScreenUseCase", "the storage repository"))
    , m_users(required(std::move(users), "ChooseStartScreenUseCase", "the user repository"))
    , m_signInState(required(std::move(signInState), "ChooseStartScreenUseCase", "the sign-in state"))
{ }

QCoro::Task<std::optional<UserResponse>> ChooseStartScreenUseCase::signInDemoAccount(QString deviceId)
{
    QString error;
    const std::optional<DemoAccount> account = DemoAccount::fromEnvironment(&error);
    if (!account) {
        // An empty error means WIMSY_DEMO_ACCOUNT is unset. That is not a failure and is not
        // logged.
        if (!error.isEmpty())
            Logger::error(LogType::flow, QStringLiteral("Demo sign-in failed: ") + error);
        co_return std::nullopt;
    }
    const Result<UserResponse> user = co_await m_users->login(deviceId, account->email, account->password);
    if (!user.isSuccess()) {
        Logger::error(LogType::flow, QStringLiteral("Demo sign-in failed: ") + user.exceptionText());
        co_return std::nullopt;
    }
    co_return *user.value();
}

QCoro::Task<Result<QString>> ChooseStartScreenUseCase::execute()
{
    auto steps = [this]() -> QCoro::Task<QString> {
        (co_await m_settings->getSettings()).rethrowIfFailure();
        // The device id is read before the user so that the demo sign-in can use it.
        const QString deviceId = (co_await m_devices->getDeviceId()).valueOrThrow();
        std::optional<UserResponse> user = (co_await m_storage->getUser()).valueOrThrow();
        // The development variant's demo signs in by itself once the device has its id.
        if (!user && BuildVariant::current().variant == QLatin1String("DEV"))
            user = co_await signInDemoAccount(deviceId);
        // Asked even when a user exists. A failed query is not thrown and counts as onboarding not
        // finished.
        const Result<bool> onboarded = co_await m_users->hasFinishedOnboarding();
        if (user) {
            m_signInState->setIsLoggedIn(true);
            co_return QStringLiteral("/home");
        }
        // Example: with no user, a finished onboarding gives /auth. With no user and a failed
        // query, the path is /onboarding.
        co_return onboarded.isSuccess() && *onboarded.value() ? QStringLiteral("/auth") : QStringLiteral("/onboarding");
    };
    co_return co_await executeSafeAsync<QString>(std::move(steps));
}
