/*
 * Makes the device leave the account through a table of optional hooks and then clears the local
 * data. stationHooks binds the hooks to the repositories and to services looked up in the
 * registry. execute runs leave() under executeSafeAsync, marks the session signed out whatever
 * happened, and always reports success. leave runs the remote steps only when a group id can be
 * read; without one it only cleans the data.
 */
#include "backend/usecase/LogoutUseCase.h"

#include "backend/repository/DeviceRepository.h"
#include "backend/repository/GoogleSignInHelper.h"
#include "backend/repository/UserRepository.h"
#include "backend/usecase/CleanDataUseCase.h"
#include "monitoring/discovery/DeviceDiscoverer.h"
#include "shell/ExecuteSafeAsync.h"
#include "shell/ServiceRegistry.h"

LogoutUseCase::LogoutUseCase(std::shared_ptr<CleanDataUseCase> cleanData, Hooks hooks)
    : m_cleanData(std::move(cleanData))
    , m_hooks(std::move(hooks))
{ }

LogoutUseCase::Hooks LogoutUseCase::stationHooks(
    std::shared_ptr<UserRepository> users, std::shared_ptr<DeviceRepository> devices)
{
    Hooks hooks;
    hooks.getDeviceId = [devices] { return devices->getDeviceId(); };
    hooks.getGroupId = [users] { return users->getGroupId(); };
    hooks.deleteDevice = [devices](QString deviceId, QString groupId) {
        return devices->deleteDevice(std::move(deviceId), std::move(groupId));
    };
    hooks.disconnectFromGroup = []() -> QCoro::Task<void> {
        // The registry is searched each time the hook runs, not when the hooks are built, so a
        // discoverer registered later is still reached; when none is registered the step does
        // nothing.
        if (const auto discoverer = ServiceRegistry::instance().getIfRegistered<DeviceDiscoverer>())
            co_await discoverer->disconnectFromGroup();
    };
    hooks.signOutGoogle = []() -> QCoro::Task<void> {
        const auto google = ServiceRegistry::instance().getIfRegistered<GoogleSignInHelper>();
        // signOut is called only when the helper reports an active Google session.
        if (google && co_await google->isSignedIn())
            co_await google->signOut();
    };
    hooks.getUser = [users] { return users->getUser(false); };
    hooks.unsubscribeFromTopics = [users](QString groupId) { return users->unsubscribeFromTopics(std::move(groupId)); };
    return hooks;
}

QCoro::Task<Result<void>> LogoutUseCase::execute()
{
    // The failure is dropped: the home screen cleans the data again after every sign-out.
    auto leaveBlock = [this]() -> QCoro::Task<void> { co_await leave(); };
    // The Result of executeSafeAsync is discarded, so an exception thrown anywhere in leave ends
    // there, and markSignedOut still runs.
    co_await executeSafeAsync<void>(std::move(leaveBlock));
    if (m_hooks.markSignedOut)
        m_hooks.markSignedOut();
    co_return Result<void>::success();
}

QCoro::Task<void> LogoutUseCase::leave()
{
    std::optional<QString> deviceId;
    // A failure to read the device id throws out of leave and skips every later step, the data
    // clean included.
    if (m_hooks.getDeviceId)
        deviceId = (co_await m_hooks.getDeviceId()).valueOrThrow();

    std::optional<QString> groupId;
    if (m_hooks.getGroupId) {
        // A failing group id is not an error: groupId stays empty and only the data clean runs.
        const Result<QString> group = co_await m_hooks.getGroupId();
        if (group.isSuccess())
            groupId = *group.value();
    }
    if (groupId) {
        // Each of these is best effort: the device may already be gone, the broker unreachable.
        if (m_hooks.deleteDevice && deviceId)
            co_await m_hooks.deleteDevice(*deviceId, *groupId);
        if (m_hooks.disconnectFromGroup)
            co_await m_hooks.disconnectFromGroup();
        if (m_hooks.signOutGoogle) {
            // Google sign-out gets its own guard, so an exception from it does not end leave
            // before the user check, unsubscribing and the data clean.
            auto signOut = [this]() -> QCoro::Task<void> { co_await m_hooks.signOutGoogle(); };
            co_await executeSafeAsync<void>(std::move(signOut));
        }
        if (m_hooks.getUser)
            (co_await m_hooks.getUser()).rethrowIfFailure();
        if (m_hooks.unsubscribeFromTopics)
            co_await m_hooks.unsubscribeFromTopics(*groupId);
    }
    (co_await m_cleanData->execute()).rethrowIfFailure();
}
