/*
 * Splits every preference operation by key. Keys listed in PreferenceKeys::secrets go to the
 * SecretStore, and all others go to an INI QSettings file that is synced after each change. Secret
 * values are text only, so flags are written as "true" or "false" and come back from get as
 * strings. Listing and clearing walk the fixed secret key list, because the secret store cannot
 * enumerate its entries.
 */
#include "backend/storage/PreferenceStore.h"

#include "backend/storage/FallbackSecretStore.h"
#include "backend/storage/FileSecretStore.h"
#include "backend/storage/KeychainSecretStore.h"
#include "backend/storage/PreferenceKeys.h"

#include <QStandardPaths>

#include <stdexcept>

QString PreferenceStore::defaultDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

std::shared_ptr<PreferenceStore> PreferenceStore::createDefault()
{
    const QString directory = defaultDirectory();
    auto file = std::make_shared<FileSecretStore>(directory + QStringLiteral("/secrets.json"));
    // The local demo keeps its credentials in the private file: a desktop that starts a keyring on
    // demand would otherwise ask for a new keyring's password before the station is seen.
    std::shared_ptr<SecretStore> secrets;
    // Only the exact value "file" selects the file store. Unset or any other value goes through
    // FallbackSecretStore, which still lands on this same file object when no secret service
    // answers.
    if (qEnvironmentVariable("WIMSY_SECRET_STORE") == QLatin1String("file"))
        secrets = std::move(file);
    else
        secrets = std::make_shared<FallbackSecretStore>(std::make_shared<KeychainSecretStore>(), std::move(file));
    return std::make_shared<PreferenceStore>(directory + QStringLiteral("/preferences.conf"), std::move(secrets));
}

PreferenceStore::PreferenceStore(const QString& plainFilePath, std::shared_ptr<SecretStore> secrets)
    : m_plain(plainFilePath, QSettings::IniFormat)
    , m_secrets(std::move(secrets))
{ }

void PreferenceStore::syncPlain()
{
    // Syncing at once makes a failed disk write throw from this call instead of going unnoticed.
    m_plain.sync();
    if (m_plain.status() != QSettings::NoError)
        throw std::runtime_error("Preferences: cannot write " + m_plain.fileName().toStdString());
}

QCoro::Task<std::optional<QVariant>> PreferenceStore::get(QString key)
{
    // Secret keys never fall back to the settings file, even when the secret store has no value.
    if (PreferenceKeys::isSecret(key)) {
        const std::optional<QString> text = co_await m_secrets->read(key);
        if (!text)
            co_return std::nullopt;
        co_return QVariant(*text);
    }
    // QSettings gives an invalid QVariant for a missing key, which is how absence is told apart
    // from an empty value.
    const QVariant value = m_plain.value(key);
    if (!value.isValid())
        co_return std::nullopt;
    co_return value;
}

QCoro::Task<std::optional<QString>> PreferenceStore::getString(QString key)
{
    const std::optional<QVariant> value = co_await get(std::move(key));
    if (!value)
        co_return std::nullopt;
    co_return value->toString();
}

QCoro::Task<std::optional<bool>> PreferenceStore::getBool(QString key)
{
    const std::optional<QVariant> value = co_await get(std::move(key));
    if (!value)
        co_return std::nullopt;
    // A secret flag comes back as the text setBool wrote. QVariant reads "false", "0" and the
    // empty text as false, and any other text as true.
    co_return value->toBool();
}

QCoro::Task<bool> PreferenceStore::containsKey(QString key)
{
    co_return (co_await get(std::move(key))).has_value();
}

QCoro::Task<QStringList> PreferenceStore::getKeys()
{
    QStringList keys = m_plain.allKeys();
    // The secret store cannot list its entries; the credential keys are a fixed few, so ask for each.
    for (const QString& key : PreferenceKeys::secrets) {
        // Each key costs one secret-store read, and a throw on any of them aborts the whole
        // listing.
        if (co_await m_secrets->read(key))
            keys.append(key);
    }
    // One sort at the end merges both sources into a single alphabetical list. A secret key is
    // never in allKeys, since secret writes skip the settings file.
    keys.sort();
    co_return keys;
}

QCoro::Task<void> PreferenceStore::setString(QString key, QString value)
{
    if (PreferenceKeys::isSecret(key)) {
        co_await m_secrets->write(std::move(key), std::move(value));
        co_return;
    }
    m_plain.setValue(key, value);
    syncPlain();
}

QCoro::Task<void> PreferenceStore::setBool(QString key, bool value)
{
    if (PreferenceKeys::isSecret(key)) {
        // The secret store holds text only, so the flag is spelled out.
        co_await m_secrets->write(std::move(key), value ? QStringLiteral("true") : QStringLiteral("false"));
        co_return;
    }
    m_plain.setValue(key, value);
    syncPlain();
}

QCoro::Task<void> PreferenceStore::remove(QString key)
{
    if (PreferenceKeys::isSecret(key)) {
        co_await m_secrets->remove(std::move(key));
        co_return;
    }
    m_plain.remove(key);
    syncPlain();
}

QCoro::Task<void> PreferenceStore::clear()
{
    // The settings file is emptied in one step. The secret store is then emptied key by key over
    // the fixed list, since removing a key without a value is not a failure there.
    m_plain.clear();
    syncPlain();
    for (const QString& key : PreferenceKeys::secrets)
        co_await m_secrets->remove(key);
}
