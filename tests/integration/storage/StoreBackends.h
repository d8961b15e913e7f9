#pragma once

#include "backend/storage/FileSecretStore.h"
#include "backend/storage/KeychainSecretStore.h"
#include "backend/storage/PreferenceStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <sys/stat.h>

#include <memory>

// The two places credentials can live. Test functions that take the column "backend" run once
// against each, so the store is shown to behave the same either way.
namespace StoreBackends {

inline const QString file = QStringLiteral("private file");
inline const QString secretService = QStringLiteral("secret service");

inline void addColumn()
{
    QTest::addColumn<QString>("backend");
}

inline void addRows(const char* what = "")
{
    QTest::newRow(qPrintable(file + QLatin1String(what))) << file;
    QTest::newRow(qPrintable(secretService + QLatin1String(what))) << secretService;
}

// A store whose files are in `directory`. Each secret-service store gets a service name of its own,
// so no test sees another's entries.
inline std::shared_ptr<PreferenceStore> makeStore(const QString& backend, const QString& directory,
    const QString& service = QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    std::shared_ptr<SecretStore> secrets;
    if (backend == file)
        secrets = std::make_shared<FileSecretStore>(directory + QStringLiteral("/secrets.json"));
    else
        secrets = std::make_shared<KeychainSecretStore>(QStringLiteral("wimsy-test-") + service);
    return std::make_shared<PreferenceStore>(directory + QStringLiteral("/preferences.conf"), secrets);
}

inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The permission bits of a file or directory, as in "ls -l": 0600, 0700...
inline int modeOf(const QString& path)
{
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

} // namespace StoreBackends
