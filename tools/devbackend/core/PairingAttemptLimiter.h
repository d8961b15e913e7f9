#pragma once

#include <QHash>
#include <QList>
#include <QString>

struct BackendConfig;

// Counts failed attempts to consume a pairing code, per device and for all devices together. A five-digit
// code has only 100000 values, so without a limit it could be guessed within its lifetime. Held in
// memory: a failed attempt is recorded although the request's own writes are rolled back.
class PairingAttemptLimiter {
public:
    explicit PairingAttemptLimiter(const BackendConfig& config);

    bool isBlocked(const QString& deviceUuid, qint64 nowMs);
    void recordFailure(const QString& deviceUuid, qint64 nowMs);
    void recordSuccess(const QString& deviceUuid);

private:
    void prune(qint64 nowMs);

    const BackendConfig& m_config;
    QHash<QString, QList<qint64>> m_deviceFailures;
    QList<qint64> m_recentFailures;
};
