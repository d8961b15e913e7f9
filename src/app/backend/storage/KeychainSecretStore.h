#pragma once

#include "backend/storage/SecretStore.h"

#include <chrono>

// Credentials in the desktop secret service (through QtKeychain), one entry per preference key
// under the service name. Never falls back to plain storage by itself.
class KeychainSecretStore : public SecretStore {
public:
    static inline const QString kDefaultService = QStringLiteral("wimsy-lite");

    explicit KeychainSecretStore(QString service = kDefaultService)
        : m_service(std::move(service))
    { }

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    // Whether a secret service stores and removes an entry within the time: the empty text when it
    // does, otherwise why not. The session bus is asked first whether a secret service is there or
    // can be started; without one the answer comes at once instead of after the time.
    QCoro::Task<QString> check(std::chrono::milliseconds timeout);

private:
    // Why the session bus has no secret service to offer; the empty text when it has one.
    static QCoro::Task<QString> absentFromBus(std::chrono::milliseconds timeout);

    QString m_service;
};
