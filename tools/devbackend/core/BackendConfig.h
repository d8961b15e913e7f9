#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

// Everything the command line decides about one backend run.
struct BackendConfig {
    // One accepted "X-API-Key" value and the platform that devices registering with it belong to.
    struct ApiKey {
        QString platform;
        QString key;
    };

    QHostAddress listenAddress = QHostAddress(QHostAddress::LocalHost);
    quint16 port = 0;
    QString dataDir;
    QString tlsCertFile;
    QString tlsKeyFile;
    QList<ApiKey> apiKeys;
    QString serverSettingsFile;
    bool testControl = false;
    // The client ids the identity provider (oauth2/...) serves and its ID tokens are issued for.
    QStringList googleClientIds = { QStringLiteral("wimsy-lite-desktop") };

    qint64 accessTokenTtlMs = 15 * 60 * 1000LL;
    qint64 refreshTokenTtlMs = 30 * 24 * 60 * 60 * 1000LL;
    qint64 pairingCodeTtlMs = 10 * 60 * 1000LL;
    int pairingMaxFailures = 5;
    qint64 pairingFailureWindowMs = 15 * 60 * 1000LL;
    int pairingMaxFailuresPerMinute = 30;
    qint64 clipUrlTtlMs = 60 * 60 * 1000LL;
    qint64 maxUploadBytes = 10 * 1024 * 1024LL;
    qint64 authorizationCodeTtlMs = 60 * 1000LL;
    QString anonymousEmailSuffix = QStringLiteral("@anonymous.wimsy-lite.invalid");

    bool tls() const { return !tlsCertFile.isEmpty(); }
};
