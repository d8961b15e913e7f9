#pragma once

#include "backend/storage/FileSecretStore.h"
#include "backend/storage/KeychainSecretStore.h"

#include <QPromise>

#include <chrono>
#include <memory>

// The secret service when one answers, otherwise the private file. The choice is made once, on the
// first use, and holds for the rest of the run; callers that arrive while it is being made wait for it.
class FallbackSecretStore : public SecretStore {
public:
    static constexpr std::chrono::milliseconds kDefaultCheckTimeout { 10000 };

    FallbackSecretStore(std::shared_ptr<KeychainSecretStore> keychain, std::shared_ptr<FileSecretStore> file,
        std::chrono::milliseconds checkTimeout = kDefaultCheckTimeout);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    // The store in use; it checks for the secret service on the first call.
    QCoro::Task<SecretStore*> chosen();
    bool usesSecretService() const { return m_chosen == m_keychain.get(); }

private:
    std::shared_ptr<KeychainSecretStore> m_keychain;
    std::shared_ptr<FileSecretStore> m_file;
    std::chrono::milliseconds m_checkTimeout;
    SecretStore* m_chosen = nullptr;
    bool m_checking = false;
    QPromise<SecretStore*> m_decision;
};
