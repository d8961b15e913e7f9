/*
 * Produces a pairing code in three steps: it reads the stored user, then this device's id, then
 * asks the pairing repository for a code for that device and the user's group. The steps run
 * inside executeSafeAsync, which yields the Result that execute answers. A failed step throws
 * through valueOrThrow, so the steps after it never run.
 */
#include "features/pairing/ProducePairingCodeUseCase.h"

#include "backend/repository/DeviceRepository.h"
#include "backend/repository/StorageRepository.h"
#include "core/ExecuteSafeAsync.h"
#include "core/Required.h"
#include "features/pairing/PairingRepository.h"

ProducePairingCodeUseCase::ProducePairingCodeUseCase(std::shared_ptr<DeviceRepository> devices,
    std::shared_ptr<StorageRepository> storage, std::shared_ptr<PairingRepository> pairing)
    : m_devices(required(std::move(devices), "ProducePairingCodeUseCase", "the device repository"))
    , m_storage(required(std::move(storage), "ProducePairingCodeUseCase", "the storage repository"))
    , m_pairing(required(std::move(pairing), "ProducePairingCodeUseCase", "the pairing repository"))
{ }

QCoro::Task<Result<QString>> ProducePairingCodeUseCase::execute()
{
    auto steps = [this]() -> QCoro::Task<QString> {
        // A missing user is not an error. It only leaves groupId empty, so the repository is asked
        // for a code without a group.
        const std::optional<UserResponse> user = (co_await m_storage->getUser()).valueOrThrow();
        const QString deviceId = (co_await m_devices->getDeviceId()).valueOrThrow();
        std::optional<QString> groupId;
        if (user)
            groupId = user->groupUUID;
        const PairingCodeResponse answer = (co_await m_pairing->producePairingCode(deviceId, groupId)).valueOrThrow();
        co_return answer.code;
    };
    co_return co_await executeSafeAsync<QString>(std::move(steps));
}
