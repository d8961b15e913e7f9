#pragma once

#include <QString>
#include <QUrl>

class Accounts;
class ClipUrlSigner;
class Database;
class IdTokenSigner;
class PairingAttemptLimiter;
class PushHub;
class RequestJournal;
class ServerSettings;
class Sessions;
struct BackendConfig;

// What the resources share for the whole run. The base URL is known once the server listens.
struct BackendServices {
    const BackendConfig& config;
    Database& database;
    Sessions& sessions;
    Accounts& accounts;
    ServerSettings& serverSettings;
    ClipUrlSigner& clipUrls;
    RequestJournal& journal;
    PairingAttemptLimiter& pairingLimiter;
    IdTokenSigner& idTokens;
    PushHub& push;
    QUrl baseUrl;
};

// The prefix of every resource of the station's API, below the base URL.
inline const QString apiPrefix = QStringLiteral("wimsy2-controller/v1/");
// The prefix of the test-control API.
inline const QString testControlPrefix = QStringLiteral("testcontrol/");
