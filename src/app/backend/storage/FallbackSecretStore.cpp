/*
 * Routes every read, write and remove to whichever store chosen() settles on. The keychain check
 * is asked once, and its winner is cached in m_chosen for the rest of the object's life.
 */
#include "backend/storage/FallbackSecretStore.h"

#include "logging/Logger.h"

#include <QCoroFuture>

#include <utility>

FallbackSecretStore::FallbackSecretStore(std::shared_ptr<KeychainSecretStore> keychain,
    std::shared_ptr<FileSecretStore> file, std::chrono::milliseconds checkTimeout)
    : m_keychain(std::move(keychain))
    , m_file(std::move(file))
    , m_checkTimeout(checkTimeout)
{ }

QCoro::Task<SecretStore*> FallbackSecretStore::chosen()
{
    if (m_chosen)
        co_return std::as_const(m_chosen);
    // A caller that arrives while the check is pending awaits the promise's future instead of
    // starting a second check. After the decision, m_chosen is set, so the first branch serves
    // everyone.
    if (m_checking)
        co_return co_await m_decision.future();

    m_checking = true;
    m_decision.start();
    const QString refusal = co_await m_keychain->check(m_checkTimeout);
    // check gives the empty text on success and a reason otherwise. Any reason, including a
    // time-out, selects the file store.
    if (refusal.isEmpty()) {
        m_chosen = m_keychain.get();
        Logger::debug(LogType::flow, QStringLiteral("Credentials are kept in the secret service"));
    } else {
        m_chosen = m_file.get();
        Logger::warning(LogType::flow,
            QStringLiteral("No secret service (") + refusal
                + QStringLiteral("); credentials are kept in the private file ") + m_file->path());
    }
    // Publishing the result releases every caller waiting at the m_checking branch.
    m_decision.addResult(m_chosen);
    m_decision.finish();
    co_return std::as_const(m_chosen);
}

QCoro::Task<std::optional<QString>> FallbackSecretStore::read(QString key)
{
    SecretStore* store = co_await chosen();
    co_return co_await store->read(std::move(key));
}

QCoro::Task<void> FallbackSecretStore::write(QString key, QString value)
{
    SecretStore* store = co_await chosen();
    co_await store->write(std::move(key), std::move(value));
}

QCoro::Task<void> FallbackSecretStore::remove(QString key)
{
    SecretStore* store = co_await chosen();
    co_await store->remove(std::move(key));
}
