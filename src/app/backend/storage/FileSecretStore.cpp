/*
 * Keeps all secrets as one JSON object in a single file. Each read, write or remove loads the
 * whole file and edits the object in memory. Changes are then saved whole through a temporary file
 * that replaces the old one. Every failure surfaces as a std::runtime_error from raise.
 */
#include "backend/storage/FileSecretStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

#include <stdexcept>

namespace {

// Mode 0600 for the file. The directory gets 0700 in save, once ExeOwner is added.
constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// Any group or other bit counts as exposure: a file at 0644 matches through ReadGroup and
// ReadOther.
constexpr auto kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
    | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

[[noreturn]] void raise(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

} // namespace

QJsonObject FileSecretStore::load() const
{
    QFile file(m_path);
    // A missing file reads as no entries, so read gives nothing and remove returns without
    // creating the file.
    if (!file.exists())
        return {};
    // A copy that someone made readable to others is taken back first.
    if (file.permissions() & kOthers)
        file.setPermissions(kOwnerOnly);
    if (!file.open(QIODevice::ReadOnly))
        raise(QStringLiteral("Secret file %1: %2").arg(m_path, file.errorString()));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // Valid JSON that is not an object, such as an array, is reported as damage too, since entries
    // need keys.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        raise(QStringLiteral("Secret file %1 is damaged: %2").arg(m_path, error.errorString()));
    return document.object();
}

void FileSecretStore::save(const QJsonObject& entries) const
{
    const QString directory = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(directory))
        raise(QStringLiteral("Secret file %1: cannot create its directory").arg(m_path));
    QFile::setPermissions(directory, kOwnerOnly | QFileDevice::ExeOwner);

    // The new content goes into a temporary file that is made private before anything is written
    // into it, then replaces the old file in one step.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        raise(QStringLiteral("Secret file %1: %2").arg(m_path, file.errorString()));
    if (!file.setPermissions(kOwnerOnly))
        raise(QStringLiteral("Secret file %1: cannot make it private").arg(m_path));
    file.write(QJsonDocument(entries).toJson(QJsonDocument::Compact));
    // QSaveFile only replaces the old file when commit succeeds, so on failure the previous
    // secrets stay as they were.
    if (!file.commit())
        raise(QStringLiteral("Secret file %1: %2").arg(m_path, file.errorString()));
}

QCoro::Task<std::optional<QString>> FileSecretStore::read(QString key)
{
    const QJsonValue value = load().value(key);
    // A key holding a non-string value, such as a number, reads as absent.
    if (!value.isString())
        co_return std::nullopt;
    co_return value.toString();
}

QCoro::Task<void> FileSecretStore::write(QString key, QString value)
{
    QJsonObject entries = load();
    // insert overwrites any existing entry for the key.
    entries.insert(key, value);
    save(entries);
    co_return;
}

QCoro::Task<void> FileSecretStore::remove(QString key)
{
    QJsonObject entries = load();
    // Skipping the save when the key is absent avoids rewriting, or creating, the file for
    // nothing.
    if (!entries.contains(key))
        co_return;
    entries.remove(key);
    save(entries);
}
