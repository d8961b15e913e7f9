#pragma once

#include "backend/model/account/RegisterUserInput.h"
#include "backend/model/user/UserResponse.h"
#include "core/Result.h"

#include <QCoroTask>

#include <memory>

class DeviceRepository;
class StorageRepository;
class UserRepository;

// Registration from the form: an anonymous account that is signed in gets the e-mail and password
// (upgrade); otherwise a new account is registered.
class RegisterUserUseCase {
public:
    RegisterUserUseCase(std::shared_ptr<DeviceRepository> devices, std::shared_ptr<UserRepository> users,
        std::shared_ptr<StorageRepository> storage);

    QCoro::Task<Result<UserResponse>> execute(RegisterUserInput input);

private:
    std::shared_ptr<DeviceRepository> m_devices;
    std::shared_ptr<UserRepository> m_users;
    std::shared_ptr<StorageRepository> m_storage;
};
