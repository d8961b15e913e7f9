#pragma once

#include <QString>

#include <optional>

// The demo's account for the development variant: WIMSY_DEMO_ACCOUNT names a JSON file
// {"email": ..., "password": ...} that only its owner may read (mode 0600), so the password is
// never on a command line or in the environment.
struct DemoAccount {
    QString email;
    QString password;

    // Nothing when WIMSY_DEMO_ACCOUNT is unset; otherwise the account, or an error text for a file
    // that is missing, readable by others or not such a JSON object.
    static std::optional<DemoAccount> fromEnvironment(QString* error);
    static std::optional<DemoAccount> fromFile(const QString& path, QString* error);
};
