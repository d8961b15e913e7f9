/*
 * Ends a session in a fixed order: it clears the stored cache, then drops the devices, subjects
 * and user held in memory. It cancels local notifications when a platform helper was given, and
 * finally marks the sign-in state as signed out. The result of the clear is returned only after
 * all of this.
 */
#include "backend/usecase/CleanDataUseCase.h"

#include "backend/repository/DeviceRepository.h"
#include "backend/repository/StorageRepository.h"
#include "backend/repository/SubjectsRepository.h"
#include "backend/repository/UserRepository.h"
#include "backend/storage/SignInState.h"
#include "core/Required.h"
#include "core/platform/PlatformHelper.h"

// The platform helper is the only collaborator not passed through required, so it may be null, and
// execute checks it before use.
CleanDataUseCase::CleanDataUseCase(std::shared_ptr<StorageRepository> storage,
    std::shared_ptr<SubjectsRepository> subjects, std::shared_ptr<DeviceRepository> devices,
    std::shared_ptr<UserRepository> users, std::shared_ptr<SignInState> signInState,
    std::shared_ptr<PlatformHelper> platform)
    : m_storage(required(std::move(storage), "CleanDataUseCase", "the storage repository"))
    , m_subjects(required(std::move(subjects), "CleanDataUseCase", "the subjects repository"))
    , m_devices(required(std::move(devices), "CleanDataUseCase", "the device repository"))
    , m_users(required(std::move(users), "CleanDataUseCase", "the user repository"))
    , m_signInState(required(std::move(signInState), "CleanDataUseCase", "the sign-in state"))
    , m_platform(std::move(platform))
{ }

QCoro::Task<Result<void>> CleanDataUseCase::execute()
{
    // The outcome is kept rather than checked, so a failure does not stop the steps below. The
    // caller learns of it only through the returned Result.
    const Result<void> cleared = co_await m_storage->clearCache();
    // Even when the store could not be cleared, nothing of the session may stay in memory.
    m_devices->forgetDevices();
    m_subjects->forgetSubjects();
    m_users->forgetUser();
    if (m_platform)
        m_platform->cancelLocalNotifications();
    m_signInState->setIsLoggedIn(false);
    co_return cleared;
}
