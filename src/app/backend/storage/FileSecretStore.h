#pragma once

#include "backend/storage/SecretStore.h"

#include <QJsonObject>

// Credentials in a JSON file that only the user may read or write (mode 0600, in a directory of
// mode 0700), for machines without a secret service: headless sessions, CI.
class FileSecretStore : public SecretStore {
public:
    explicit FileSecretStore(QString path)
        : m_path(std::move(path))
    { }

    const QString& path() const { return m_path; }

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

private:
    QJsonObject load() const;
    void save(const QJsonObject& entries) const;

    QString m_path;
};
