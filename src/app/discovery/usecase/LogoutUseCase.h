#pragma once

#include "core/Result.h"

#include <QCoroTask>

#include <memory>

class CleanDataUseCase;
class DeviceDiscoverer;
class DeviceRepository;
class GoogleSignInHelper;
class SignInState;
class UserRepository;

// Tells the backend and the broker that this device leaves the account, then forgets the session.
// Always succeeds: signing out must work offline too.
class LogoutUseCase {
public:
    // Every collaborator is required: a sign-out step whose collaborator is missing would leave the
    // device in the account, the broker group or the push topics, so it fails here, at start-up.
    LogoutUseCase(std::shared_ptr<DeviceRepository> devices, std::shared_ptr<UserRepository> users,
        std::shared_ptr<GoogleSignInHelper> google, std::shared_ptr<DeviceDiscoverer> discoverer,
        std::shared_ptr<CleanDataUseCase> cleanData, std::shared_ptr<SignInState> signInState);

    QCoro::Task<Result<void>> execute();

private:
    QCoro::Task<void> leave();

    std::shared_ptr<DeviceRepository> m_devices;
    std::shared_ptr<UserRepository> m_users;
    std::shared_ptr<GoogleSignInHelper> m_google;
    std::shared_ptr<DeviceDiscoverer> m_discoverer;
    std::shared_ptr<CleanDataUseCase> m_cleanData;
    std::shared_ptr<SignInState> m_signInState;
};
