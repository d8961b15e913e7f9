/*
 * Loads the demo account from the JSON file that WIMSY_DEMO_ACCOUNT names. The file is refused
 * unless it exists, has no group or other read or write bit, opens, and holds a non-empty email
 * and password. Each refusal fills the caller's error text.
 */
#include "features/splash/DemoAccount.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

std::optional<DemoAccount> DemoAccount::fromEnvironment(QString* error)
{
    const QString path = qEnvironmentVariable("WIMSY_DEMO_ACCOUNT");
    // An unset variable gives nothing and leaves error untouched, which callers read as not
    // configured.
    if (path.isEmpty())
        return std::nullopt;
    return fromFile(path, error);
}

std::optional<DemoAccount> DemoAccount::fromFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.exists()) {
        *error = QStringLiteral("no file ") + path;
        return std::nullopt;
    }
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
        | QFileDevice::WriteOther;
    // Only read and write bits for group and others refuse the file. Execute bits are not checked.
    if (file.permissions() & others) {
        *error = path + QStringLiteral(" may be read by others (it must be mode 0600)");
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *error = path + QStringLiteral(": ") + file.errorString();
        return std::nullopt;
    }
    // Malformed JSON or a non-object gives an empty object here, so it ends in the missing-fields
    // error.
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    DemoAccount account { object.value(QStringLiteral("email")).toString(), object.value(QStringLiteral("password")).toString() };
    if (account.email.isEmpty() || account.password.isEmpty()) {
        *error = path + QStringLiteral(" has no \"email\" and \"password\"");
        return std::nullopt;
    }
    return account;
}
