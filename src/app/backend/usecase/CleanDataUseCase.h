#pragma once

#include "core/Result.h"

#include <QCoroTask>

#include <memory>

class DeviceRepository;
class PlatformHelper;
class SignInState;
class StorageRepository;
class SubjectsRepository;
class UserRepository;

// Forgets everything local about the session except the push token: the stored keys, the copies
// the repositories keep in memory, and the cached sign-in state.
class CleanDataUseCase {
public:
    // Every collaborator is required: a missing one fails here, at start-up.
    CleanDataUseCase(std::shared_ptr<StorageRepository> storage, std::shared_ptr<SubjectsRepository> subjects,
        std::shared_ptr<DeviceRepository> devices, std::shared_ptr<UserRepository> users,
        std::shared_ptr<SignInState> signInState, std::shared_ptr<PlatformHelper> platform = {});

    // Always forgets the in-memory copies, withdraws the desktop notification (through `platform`,
    // when given: nothing could serve its click) and marks the session signed out; the result is the
    // outcome of clearing the store, so a failure to remove the stored tokens is not hidden.
    QCoro::Task<Result<void>> execute();

private:
    std::shared_ptr<StorageRepository> m_storage;
    std::shared_ptr<SubjectsRepository> m_subjects;
    std::shared_ptr<DeviceRepository> m_devices;
    std::shared_ptr<UserRepository> m_users;
    std::shared_ptr<SignInState> m_signInState;
    std::shared_ptr<PlatformHelper> m_platform;
};
