#pragma once

#include "backend/storage/SecretStore.h"

#include <QCoroTask>
#include <QSettings>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

// The application's key-value preference store, one per installation. Plain values live in a
// settings file under the user's XDG config directory; the values of the credential keys
// (PreferenceKeys::secrets) go to the secret store and never touch that file. Callers see one
// store either way.
//
// Used on the UI event loop only. Every operation is awaited; a failure throws.
class PreferenceStore {
public:
    // The application's directory under the user's XDG config directory.
    static QString defaultDirectory();
    // The store of this installation: the settings file there, and the secret service, or a private
    // file beside the settings when no secret service answers.
    static std::shared_ptr<PreferenceStore> createDefault();

    PreferenceStore(const QString& plainFilePath, std::shared_ptr<SecretStore> secrets);

    QString plainFilePath() const { return m_plain.fileName(); }

    QCoro::Task<std::optional<QString>> getString(QString key);
    // Absent, or the stored value read as a flag.
    QCoro::Task<std::optional<bool>> getBool(QString key);
    // The stored value as it is kept: a text, or a flag for flags kept in the settings file.
    QCoro::Task<std::optional<QVariant>> get(QString key);
    QCoro::Task<bool> containsKey(QString key);
    // Every key that holds a value, in alphabetical order.
    QCoro::Task<QStringList> getKeys();

    QCoro::Task<void> setString(QString key, QString value);
    QCoro::Task<void> setBool(QString key, bool value);
    QCoro::Task<void> remove(QString key);
    // Removes every key.
    QCoro::Task<void> clear();

private:
    void syncPlain();

    QSettings m_plain;
    std::shared_ptr<SecretStore> m_secrets;
};
