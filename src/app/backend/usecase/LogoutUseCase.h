#pragma once

#include "backend/model/user/UserResponse.h"
#include "shell/Result.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

class CleanDataUseCase;
class DeviceRepository;
class UserRepository;

// Tells the backend and the broker that this device leaves the account, then forgets the session.
// Always succeeds: signing out must work offline too.
class LogoutUseCase {
public:
    // The collaborators' operations. An operation that is not set belongs to a collaborator that
    // does not exist yet; its step is skipped.
    struct Hooks {
        std::function<QCoro::Task<Result<QString>>()> getDeviceId; // DeviceRepository
        std::function<QCoro::Task<Result<QString>>()> getGroupId; // UserRepository
        std::function<QCoro::Task<Result<void>>(QString deviceId, QString groupId)> deleteDevice; // DeviceRepository
        std::function<QCoro::Task<void>()> disconnectFromGroup; // DeviceDiscoverer
        std::function<QCoro::Task<void>()> signOutGoogle; // GoogleSignInHelper
        std::function<QCoro::Task<Result<UserResponse>>()> getUser; // UserRepository, not forced
        std::function<QCoro::Task<Result<void>>(QString groupId)> unsubscribeFromTopics; // UserRepository
        std::function<void()> markSignedOut; // the root router
    };

    explicit LogoutUseCase(std::shared_ptr<CleanDataUseCase> cleanData, Hooks hooks = {});

    // The hooks of the running station: the repositories directly; discovery and Google sign-in
    // through the service registry, because they are registered by the parts that own them.
    static Hooks stationHooks(std::shared_ptr<UserRepository> users, std::shared_ptr<DeviceRepository> devices);

    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    QCoro::Task<Result<void>> execute();

private:
    QCoro::Task<void> leave();

    std::shared_ptr<CleanDataUseCase> m_cleanData;
    Hooks m_hooks;
};
