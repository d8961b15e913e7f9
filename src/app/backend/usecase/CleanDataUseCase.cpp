#include "backend/usecase/CleanDataUseCase.h"

#include "backend/repository/StorageRepository.h"

CleanDataUseCase::CleanDataUseCase(std::shared_ptr<StorageRepository> storage, Hooks hooks)
    : m_storage(std::move(storage))
    , m_hooks(std::move(hooks))
{ }

QCoro::Task<Result<void>> CleanDataUseCase::execute()
{
    const Result<void> cleared = co_await m_storage->clearCache();
    // Even when the store could not be cleared, nothing of the session may stay in memory.
    if (m_hooks.forgetDevices)
        m_hooks.forgetDevices();
    if (m_hooks.forgetSubjects)
        m_hooks.forgetSubjects();
    if (m_hooks.forgetUser)
        m_hooks.forgetUser();
    if (m_hooks.markSignedOut)
        m_hooks.markSignedOut();
    co_return cleared;
}
