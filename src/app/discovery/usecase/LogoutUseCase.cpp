/*
 * Signs the device out in two layers: leave() does the account-side steps and the data cleanup,
 * and execute() runs it inside executeSafeAsync, then marks the session logged out whatever
 * happened. Inside leave(), a missing device id throws before anything else runs, the cleanup
 * included; a missing group id skips the backend, broker, Google and topic steps but still cleans
 * the data.
 */
#include "discovery/usecase/LogoutUseCase.h"

#include "backend/repository/DeviceRepository.h"
#include "backend/repository/GoogleSignInHelper.h"
#include "backend/repository/UserRepository.h"
#include "backend/storage/SignInState.h"
#include "backend/usecase/CleanDataUseCase.h"
#include "core/ExecuteSafeAsync.h"
#include "core/Required.h"
#include "discovery/DeviceDiscoverer.h"

LogoutUseCase::LogoutUseCase(std::shared_ptr<DeviceRepository> devices, std::shared_ptr<UserRepository> users,
    std::shared_ptr<GoogleSignInHelper> google, std::shared_ptr<DeviceDiscoverer> discoverer,
    std::shared_ptr<CleanDataUseCase> cleanData, std::shared_ptr<SignInState> signInState)
    : m_devices(required(std::move(devices), "LogoutUseCase", "the device repository"))
    , m_users(required(std::move(users), "LogoutUseCase", "the user repository"))
    , m_google(required(std::move(google), "LogoutUseCase", "the Google sign-in helper"))
    , m_discoverer(required(std::move(discoverer), "LogoutUseCase", "the device discoverer"))
    , m_cleanData(required(std::move(cleanData), "LogoutUseCase", "the clean-data use case"))
    , m_signInState(required(std::move(signInState), "LogoutUseCase", "the sign-in state"))
{ }

QCoro::Task<Result<void>> LogoutUseCase::execute()
{
    // The failure is dropped: the home screen cleans the data again after every sign-out.
    auto leaveBlock = [this]() -> QCoro::Task<void> { co_await leave(); };
    co_await executeSafeAsync<void>(std::move(leaveBlock));
    // Set only after the leave steps have finished or failed, so the logged-out state never comes
    // before them.
    m_signInState->setIsLoggedIn(false);
    co_return Result<void>::success();
}

QCoro::Task<void> LogoutUseCase::leave()
{
    const QString deviceId = (co_await m_devices->getDeviceId()).valueOrThrow();

    std::optional<QString> groupId;
    const Result<QString> group = co_await m_users->getGroupId();
    if (group.isSuccess())
        groupId = *group.value();
    if (groupId) {
        // Each of these is best effort: the device may already be gone, the broker unreachable.
        co_await m_devices->deleteDevice(deviceId, *groupId);
        co_await m_discoverer->disconnectFromGroup();
        auto signOut = [this]() -> QCoro::Task<void> {
            if (co_await m_google->isSignedIn())
                co_await m_google->signOut();
        };
        // Google sign-out has its own wrapper, so its failure does not stop the steps after it; a
        // failed user reload on the next line, though, throws and skips both the topic
        // unsubscription and the data cleanup.
        co_await executeSafeAsync<void>(std::move(signOut));
        (co_await m_users->getUser(false)).rethrowIfFailure();
        co_await m_users->unsubscribeFromTopics(*groupId);
    }
    (co_await m_cleanData->execute()).rethrowIfFailure();
}
