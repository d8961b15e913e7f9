/*
 * Keeps sessions as rows of the sessions table, each with a random access token, a random refresh
 * token and their expiry times taken from the configured lifetimes. issue inserts a row, and renew
 * swaps both tokens of the row found by its refresh token. authenticate maps a live access token
 * to a Caller, taking the group from the joined user. The remaining methods read tokens, force
 * expiry or delete a device's rows.
 */
#include "core/Sessions.h"

#include "core/ApiError.h"
#include "core/BackendConfig.h"
#include "core/Clock.h"
#include "core/RandomSource.h"
#include "storage/Database.h"

Sessions::Sessions(Database& database, const BackendConfig& config)
    : m_database(database)
    , m_config(config)
{ }

TokenPair Sessions::issue(const QString& userUuid, const std::optional<QString>& deviceUuid)
{
    const TokenPair pair { RandomSource::token(), RandomSource::token() };
    const qint64 now = Clock::nowMs();
    // Expiries are absolute milliseconds: with now = 1000 and an access lifetime of 60000,
    // access_expires_at is 61000.
    m_database
        .prepare("INSERT INTO sessions (user_uuid, device_uuid, access_token, access_expires_at, refresh_token, "
                 "refresh_expires_at, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)")
        .bindAll(userUuid, deviceUuid, pair.accessToken, now + m_config.accessTokenTtlMs, pair.refreshToken,
            now + m_config.refreshTokenTtlMs, now)
        .run();
    return pair;
}

TokenPair Sessions::renew(const QString& refreshToken)
{
    auto find = m_database.prepare("SELECT id, refresh_expires_at FROM sessions WHERE refresh_token = ?");
    find.bindAll(refreshToken);
    // An empty token is refused with the same code as an unknown one, and the short-circuit skips
    // the lookup.
    if (refreshToken.isEmpty() || !find.step())
        throw ApiError(401, ErrorCode::refreshTokenError);
    const qint64 sessionId = find.integer(0);
    const qint64 now = Clock::nowMs();
    // Expiry is inclusive: a refresh token whose expiry equals now is already expired. The expired
    // row is left in the table.
    if (find.integer(1) <= now)
        throw ApiError(401, ErrorCode::refreshTokenExpired);

    const TokenPair pair { RandomSource::token(), RandomSource::token() };
    // The row keeps its id and created_at, so the new access token authenticates to a Caller with
    // the same sessionId.
    m_database
        .prepare("UPDATE sessions SET access_token = ?, access_expires_at = ?, refresh_token = ?, "
                 "refresh_expires_at = ? WHERE id = ?")
        .bindAll(pair.accessToken, now + m_config.accessTokenTtlMs, pair.refreshToken, now + m_config.refreshTokenTtlMs,
            sessionId)
        .run();
    return pair;
}

Caller Sessions::authenticate(const QString& accessToken)
{
    if (accessToken.isEmpty())
        throw ApiError(401, ErrorCode::unauthorizedRequest);
    auto find = m_database.prepare("SELECT s.id, s.user_uuid, u.group_uuid, s.device_uuid, s.access_expires_at "
                                   "FROM sessions s JOIN users u ON u.uuid = s.user_uuid WHERE s.access_token = ?");
    find.bindAll(accessToken);
    if (!find.step())
        throw ApiError(401, ErrorCode::tokenDoesNotExist);
    // The same inclusive rule as in renew applies. Because of the join, a session whose user row
    // is gone reads as unknown.
    if (find.integer(4) <= Clock::nowMs())
        throw ApiError(401, ErrorCode::expiredToken);
    Caller caller;
    caller.sessionId = find.integer(0);
    caller.userUuid = find.text(1);
    caller.groupUuid = find.text(2);
    // device_uuid is NULL for sessions issued without a device, hence optionalText.
    caller.deviceUuid = find.optionalText(3);
    return caller;
}

TokenPair Sessions::tokens(qint64 sessionId)
{
    auto find = m_database.prepare("SELECT access_token, refresh_token FROM sessions WHERE id = ?");
    find.bindAll(sessionId);
    if (!find.step())
        throw ApiError(401, ErrorCode::tokenDoesNotExist);
    return TokenPair { find.text(0), find.text(1) };
}

int Sessions::expireAccessTokens(const QString& userUuid)
{
    m_database.prepare("UPDATE sessions SET access_expires_at = ? WHERE user_uuid = ?")
        .bindAll(Clock::nowMs() - 1, userUuid)
        .run();
    return m_database.changes();
}

void Sessions::endDeviceSessions(const QString& deviceUuid)
{
    // The rows are deleted rather than expired, so both tokens of those sessions then fail as
    // unknown.
    m_database.prepare("DELETE FROM sessions WHERE device_uuid = ?").bindAll(deviceUuid).run();
}
