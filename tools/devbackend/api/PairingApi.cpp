/*
 * Issues five-digit pairing codes to a device and lets another device redeem one to join the
 * code's group. generate finds or creates the account whose group the code joins, picks a code
 * with no live row, and stores it with an expiry. It then returns a session for the producing
 * device. consume checks the attempt limiter and the code's existence and expiry, joins the
 * consumer to the group and returns a session of the group's owner for it. remove deletes a code
 * of the caller's group. Expired rows are kept for a day before uniqueCode purges them.
 */
#include "api/PairingApi.h"

#include "core/Accounts.h"
#include "core/ApiError.h"
#include "core/BackendConfig.h"
#include "core/Clock.h"
#include "core/JsonInput.h"
#include "core/PairingAttemptLimiter.h"
#include "core/RandomSource.h"
#include "core/Router.h"
#include "core/Sessions.h"
#include "storage/Database.h"

using namespace Qt::StringLiterals;

namespace {
// Five digits give 100000 possible codes for uniqueCode to draw from.
constexpr int codeLength = 5;
// Expired codes are kept this long so that a late attempt hears "expired" rather than "not found".
constexpr qint64 expiredCodeRetentionMs = 24 * 60 * 60 * 1000LL;
} // namespace

void PairingApi::addRoutes(Router& router)
{
    router.add("POST", apiPrefix + u"pairing_codes/generate"_s, AuthKind::apiKey,
        [this](RequestContext& context) { return generate(context); });
    router.add("POST", apiPrefix + u"pairing_codes/consume"_s, AuthKind::apiKey,
        [this](RequestContext& context) { return consume(context); });
    router.add("DELETE", apiPrefix + u"pairing_codes"_s, AuthKind::bearer,
        [this](RequestContext& context) { return remove(context); });
}

QString PairingApi::uniqueCode(qint64 nowMs)
{
    // Purges only rows expired more than a day ago: with nowMs = 100 000 000, rows with expires_at
    // at or below 13 600 000 go.
    m_services.database.prepare("DELETE FROM pairing_codes WHERE expires_at <= ?")
        .bindAll(nowMs - expiredCodeRetentionMs)
        .run();
    // Up to 1000 random draws; a draw is taken unless its code has a live row, and when every draw
    // hits a live code the request gets 503.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const QString code = RandomSource::digits(codeLength);
        auto live = m_services.database.prepare("SELECT expires_at FROM pairing_codes WHERE code = ?");
        live.bindAll(code);
        // A code whose row exists but has expired counts as free.
        if (live.step() && live.integer(0) > nowMs)
            continue;
        // An expired code may be handed out again; its old row goes.
        m_services.database.prepare("DELETE FROM pairing_codes WHERE code = ?").bindAll(code).run();
        return code;
    }
    throw ApiError(503, ErrorCode::internalServerError, u"No free pairing code."_s);
}

HttpResponse PairingApi::generate(RequestContext& context)
{
    const auto input = JsonInput::fromBody(context.request.body);
    const QString deviceUuid = input.requiredString("deviceUUID");
    const auto requestedGroup = input.optionalString("groupUUID");

    auto device = m_services.database.prepare("SELECT group_uuid FROM devices WHERE uuid = ?");
    device.bindAll(deviceUuid);
    if (!device.step())
        throw ApiError(404, ErrorCode::deviceDoesNotExist);
    // A device without a group reads as an empty optional.
    const std::optional<QString> deviceGroup = device.optionalText(0);

    QString userUuid;
    QString groupUuid;
    // Three cases: an explicit group, the device's own group, or a new anonymous account; an
    // explicit group must have an owner and must be the device's group.
    if (requestedGroup) {
        // Only a device of the account may hand out codes that join the account.
        const auto owner = m_services.accounts.ownerOfGroup(*requestedGroup);
        if (!owner)
            throw ApiError(404, ErrorCode::subjectGroupDoesNotExist);
        // Compared as optional, so a device with no group fails here as well.
        if (deviceGroup != *requestedGroup)
            throw ApiError(404, ErrorCode::deviceNotFoundInGroup);
        userUuid = owner->uuid;
        groupUuid = owner->groupUuid;
    } else if (const auto owner = deviceGroup ? m_services.accounts.ownerOfGroup(*deviceGroup) : std::nullopt) {
        userUuid = owner->uuid;
        groupUuid = owner->groupUuid;
    } else {
        // A device without an account starts an anonymous one that the consumer joins.
        Accounts::NewAccount account;
        account.accountState = u"ANONYMOUS"_s;
        account.signupChannel = u"ANONYMOUS"_s;
        userUuid = m_services.accounts.create(account);
        // The new account's group is read back and the producing device joined to it, so producer
        // and code share the group.
        groupUuid = m_services.accounts.find(userUuid)->groupUuid;
        m_services.accounts.joinGroup(deviceUuid, groupUuid);
    }

    const qint64 now = Clock::nowMs();
    const QString code = uniqueCode(now);
    m_services.database
        .prepare("INSERT INTO pairing_codes (code, group_uuid, producer_device_uuid, expires_at, created_at) "
                 "VALUES (?, ?, ?, ?, ?)")
        .bindAll(code, groupUuid, deviceUuid, now + m_services.config.pairingCodeTtlMs, now)
        .run();
    // The producer gets a fresh session for the resolved user on its own device, returned together
    // with the code.
    const TokenPair tokens = m_services.sessions.issue(userUuid, deviceUuid);
    return HttpResponse::json(
        { { "code", code.toStdString() }, { "user", m_services.accounts.userResponse(userUuid, tokens) } });
}

HttpResponse PairingApi::consume(RequestContext& context)
{
    const auto input = JsonInput::fromBody(context.request.body);
    const QString deviceUuid = input.requiredString("deviceUUID");
    const QString code = input.requiredString("code");
    m_services.accounts.requireDevice(deviceUuid);

    const qint64 now = Clock::nowMs();
    // Failures are counted per consuming device, not per code, so guesses across many codes add
    // up.
    PairingAttemptLimiter& limiter = m_services.pairingLimiter;
    // While blocked even the right code is refused, or guessing would simply go on until it hits.
    if (limiter.isBlocked(deviceUuid, now))
        throw ApiError(429, ErrorCode::badRequestError, u"Too many failed pairing attempts; try again later."_s);

    auto row = m_services.database.prepare("SELECT group_uuid, expires_at FROM pairing_codes WHERE code = ?");
    row.bindAll(code);
    // Unknown and expired codes both count as failures; a group without an owner gives 404 but is
    // recorded neither as failure nor as success.
    if (!row.step()) {
        limiter.recordFailure(deviceUuid, now);
        throw ApiError(404, ErrorCode::pairingCodeNotFound);
    }
    // Expiry is inclusive: expires_at equal to now is already refused.
    if (row.integer(1) <= now) {
        limiter.recordFailure(deviceUuid, now);
        throw ApiError(400, ErrorCode::pairingCodeExpired);
    }
    const QString groupUuid = row.text(0);
    const auto owner = m_services.accounts.ownerOfGroup(groupUuid);
    if (!owner)
        throw ApiError(404, ErrorCode::pairingCodeNotFound);
    limiter.recordSuccess(deviceUuid);
    // The code row is not deleted here, so it can be consumed again until it expires or is
    // removed.
    m_services.accounts.joinGroup(deviceUuid, groupUuid);
    // The session belongs to the group's owner, issued for the consuming device.
    const TokenPair tokens = m_services.sessions.issue(owner->uuid, deviceUuid);
    return HttpResponse::json(
        { { "code", code.toStdString() }, { "user", m_services.accounts.userResponse(owner->uuid, tokens) } });
}

HttpResponse PairingApi::remove(RequestContext& context)
{
    const QString code = context.request.queryValue(u"pairingCode"_s);
    if (code.isEmpty())
        throw ApiError::badRequest(u"Query \"pairingCode\" is required."_s);
    // Limited to the caller's group: a code of another group and a code that does not exist both
    // leave changes() at 0 and give 404.
    m_services.database.prepare("DELETE FROM pairing_codes WHERE code = ? AND group_uuid = ?")
        .bindAll(code, context.caller.groupUuid)
        .run();
    if (m_services.database.changes() == 0)
        throw ApiError(404, ErrorCode::pairingCodeNotFound);
    return HttpResponse::empty();
}
