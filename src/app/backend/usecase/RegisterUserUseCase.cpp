/*
 * Registers the form's e-mail and password for this device, either upgrading the account already
 * signed in or creating a new one. executeSafeAsync turns every exception in the block into the
 * returned Result.
 */
#include "backend/usecase/RegisterUserUseCase.h"

#include "backend/repository/DeviceRepository.h"
#include "backend/repository/StorageRepository.h"
#include "backend/repository/UserRepository.h"
#include "core/ExecuteSafeAsync.h"

RegisterUserUseCase::RegisterUserUseCase(std::shared_ptr<DeviceRepository> devices,
    std::shared_ptr<UserRepository> users, std::shared_ptr<StorageRepository> storage)
    : m_devices(std::move(devices))
    , m_users(std::move(users))
    , m_storage(std::move(storage))
{ }

QCoro::Task<Result<UserResponse>> RegisterUserUseCase::execute(RegisterUserInput input)
{
    auto block = [this, input = std::move(input)]() -> QCoro::Task<UserResponse> {
        const QString deviceId = (co_await m_devices->getDeviceId()).valueOrThrow();
        // A successful getUser(false) means an account is signed in. That account is upgraded, and
        // its response is returned without writing to storage.
        if ((co_await m_users->getUser(false)).isSuccess()) {
            co_return (
                co_await m_users->upgradeUserEmail(deviceId, input.email, input.password, input.newsletterAllowed))
                .valueOrThrow();
        }
        const UserResponse user
            = (co_await m_users->registerUser(deviceId, input.email, input.password, input.newsletterAllowed))
                  .valueOrThrow();
        // The repository's copy of the user is dropped before the new one is stored. A storage
        // failure rethrows, so the call fails even though the backend has already registered the
        // account.
        m_users->forgetUser();
        (co_await m_storage->putUser(user)).rethrowIfFailure();
        co_return user;
    };
    co_return co_await executeSafeAsync<UserResponse>(std::move(block));
}
