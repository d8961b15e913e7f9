#pragma once

#include "core/Result.h"

#include <QCoroTask>
#include <QString>

#include <memory>

class DeviceRepository;
class PairingRepository;
class StorageRepository;

// A code for another device to enter: for the signed-in user's account, or, with nobody signed in,
// for a new account the backend makes. Answers the code's text.
class ProducePairingCodeUseCase {
public:
    ProducePairingCodeUseCase(std::shared_ptr<DeviceRepository> devices, std::shared_ptr<StorageRepository> storage,
        std::shared_ptr<PairingRepository> pairing);

    QCoro::Task<Result<QString>> execute();

private:
    std::shared_ptr<DeviceRepository> m_devices;
    std::shared_ptr<StorageRepository> m_storage;
    std::shared_ptr<PairingRepository> m_pairing;
};
