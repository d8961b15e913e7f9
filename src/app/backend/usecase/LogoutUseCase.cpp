#include "backend/usecase/LogoutUseCase.h"

#include "backend/usecase/CleanDataUseCase.h"
#include "shell/ExecuteSafeAsync.h"

LogoutUseCase::LogoutUseCase(std::shared_ptr<CleanDataUseCase> cleanData, Hooks hooks)
    : m_cleanData(std::move(cleanData))
    , m_hooks(std::move(hooks))
{ }

QCoro::Task<Result<void>> LogoutUseCase::execute()
{
    // The failure is dropped: the home screen cleans the data again after every sign-out.
    auto leaveBlock = [this]() -> QCoro::Task<void> { co_await leave(); };
    co_await executeSafeAsync<void>(std::move(leaveBlock));
    if (m_hooks.markSignedOut)
        m_hooks.markSignedOut();
    co_return Result<void>::success();
}

QCoro::Task<void> LogoutUseCase::leave()
{
    std::optional<QString> deviceId;
    if (m_hooks.getDeviceId)
        deviceId = (co_await m_hooks.getDeviceId()).valueOrThrow();

    std::optional<QString> groupId;
    if (m_hooks.getGroupId) {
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
