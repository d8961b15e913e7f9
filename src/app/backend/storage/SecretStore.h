#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

// Where the credential values of the preference store live. A failure throws.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    // The stored value, or nothing when the key has none.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    // Removing a key without a value is not a failure.
    virtual QCoro::Task<void> remove(QString key) = 0;
};
