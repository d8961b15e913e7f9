#pragma once

#include "core/Caller.h"
#include "core/TokenPair.h"

#include <QString>

#include <optional>

class Database;
struct BackendConfig;

// Signed-in sessions: one per sign-in of a device, holding an access token that expires and a refresh
// token that is replaced on every renewal.
class Sessions {
public:
    Sessions(Database& database, const BackendConfig& config);

    TokenPair issue(const QString& userUuid, const std::optional<QString>& deviceUuid);
    // Renews the session of a refresh token: both tokens are replaced, so neither old one works again.
    // Unknown → 401 with code 25, expired → 401 with code 31.
    TokenPair renew(const QString& refreshToken);
    // The caller of a bearer token. Absent → 401 code 41, unknown → 401 code 12, expired → 401 code 13.
    Caller authenticate(const QString& accessToken);
    TokenPair tokens(qint64 sessionId);
    // Ends every access token of the user now; their refresh tokens still renew.
    int expireAccessTokens(const QString& userUuid);
    void endDeviceSessions(const QString& deviceUuid);

private:
    Database& m_database;
    const BackendConfig& m_config;
};
