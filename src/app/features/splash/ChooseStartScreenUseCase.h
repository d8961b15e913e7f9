#pragma once

#include "backend/model/user/UserResponse.h"
#include "core/Result.h"

#include <QCoroTask>
#include <QString>

#include <memory>

class DeviceRepository;
class ServerSettingsRepository;
class SignInState;
class StorageRepository;
class UserRepository;

// The start-up decision: server settings, this installation's device id, the stored user and the
// onboarding flag, each needed before the next; then the path the user starts on ("/home" for a
// stored user, which also marks the session signed in; "/auth" once onboarding was finished;
// "/onboarding" otherwise). The first failing step ends it.
class ChooseStartScreenUseCase {
public:
    ChooseStartScreenUseCase(std::shared_ptr<ServerSettingsRepository> settings,
        std::shared_ptr<DeviceRepository> devices, std::shared_ptr<StorageRepository> storage,
        std::shared_ptr<UserRepository> users, std::shared_ptr<SignInState> signInState);

    QCoro::Task<Result<QString>> execute();

private:
    // Signs in with the account WIMSY_DEMO_ACCOUNT names, if any; nothing (logged) when it fails.
    QCoro::Task<std::optional<UserResponse>> signInDemoAccount(QString deviceId);

    std::shared_ptr<ServerSettingsRepository> m_settings;
    std::shared_ptr<DeviceRepository> m_devices;
    std::shared_ptr<StorageRepository> m_storage;
    std::shared_ptr<UserRepository> m_users;
    std::shared_ptr<SignInState> m_signInState;
};
