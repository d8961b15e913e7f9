/*
 * Keeps user accounts in the database. Each new user gets a fresh group of their own, and accounts
 * are read back by e-mail, uuid or group. Anonymous users are recognised by a placeholder e-mail
 * suffix taken from the configuration. Devices move between groups with push notices to both
 * groups, and e-mail and password rules are checked by static helpers that callers run before
 * create.
 */
#include "core/Accounts.h"

#include "core/ApiError.h"
#include "core/BackendConfig.h"
#include "core/Clock.h"
#include "core/PasswordHasher.h"
#include "core/RandomSource.h"
#include "push/PushHub.h"
#include "push/PushMessageType.h"
#include "storage/Database.h"

#include <QRegularExpression>

namespace {

constexpr int minimumPasswordLength = 8;
constexpr int maximumPasswordLength = 128;

// Reads columns by position in accountColumns order; the hash (3) and sign-up channel (5) may be
// NULL.
Accounts::Account readAccount(Statement& row)
{
    return Accounts::Account { row.text(0), row.text(1), row.text(2), row.optionalText(3), row.text(4),
        row.optionalText(5) };
}

// Ends with a space so a WHERE clause can be appended directly.
constexpr const char* accountColumns
    = "SELECT uuid, group_uuid, email, password_hash, account_state, signup_channel FROM users ";

} // namespace

Accounts::Accounts(Database& database, const BackendConfig& config, PushHub& push)
    : m_database(database)
    , m_config(config)
    , m_push(push)
{ }

QString Accounts::placeholderEmail() const
{
    return RandomSource::uuid() + m_config.anonymousEmailSuffix;
}

bool Accounts::isAnonymous(const Account& account) const
{
    // Case-insensitive, so an address ending in the suffix in upper case still counts as
    // anonymous.
    return account.email.endsWith(m_config.anonymousEmailSuffix, Qt::CaseInsensitive);
}

QString Accounts::create(const NewAccount& account)
{
    // Without an address, the user gets a random uuid followed by the configured suffix, which
    // isAnonymous later recognises.
    const QString email = account.email.value_or(placeholderEmail());
    // A taken address refuses with 409 before anything is inserted.
    if (findByEmail(email))
        throw ApiError(409, ErrorCode::userRegistrationError);
    const qint64 now = Clock::nowMs();
    const QString groupUuid = RandomSource::uuid();
    const QString userUuid = RandomSource::uuid();
    // The group row is written before the user row that names it.
    m_database.prepare("INSERT INTO groups (uuid, created_at) VALUES (?, ?)").bindAll(groupUuid, now).run();
    std::optional<QString> hash;
    // Accounts made without a password store NULL as their hash.
    if (account.password)
        hash = PasswordHasher::hash(*account.password);
    m_database
        .prepare("INSERT INTO users (uuid, group_uuid, email, password_hash, account_state, signup_channel, "
                 "newsletter_allowed, verified_email, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .bindAll(userUuid, groupUuid, email, hash, account.accountState, account.signupChannel,
            account.newsletterAllowed, account.verifiedEmail, now)
        .run();
    return userUuid;
}

std::optional<Accounts::Account> Accounts::findByEmail(const QString& email)
{
    auto row = m_database.prepare((std::string(accountColumns) + "WHERE email = ?").c_str());
    row.bindAll(email);
    if (!row.step())
        return std::nullopt;
    return readAccount(row);
}

std::optional<Accounts::Account> Accounts::find(const QString& userUuid)
{
    auto row = m_database.prepare((std::string(accountColumns) + "WHERE uuid = ?").c_str());
    row.bindAll(userUuid);
    if (!row.step())
        return std::nullopt;
    return readAccount(row);
}

// Only the first matching row is returned if a group has several users.
std::optional<Accounts::Account> Accounts::ownerOfGroup(const QString& groupUuid)
{
    auto row = m_database.prepare((std::string(accountColumns) + "WHERE group_uuid = ?").c_str());
    row.bindAll(groupUuid);
    if (!row.step())
        return std::nullopt;
    return readAccount(row);
}

// An unknown uuid is ignored, not refused.
void Accounts::remove(const QString& userUuid)
{
    const auto account = find(userUuid);
    if (!account)
        return;
    // The group's foreign keys take the user, sessions, subjects, pictures, clips and codes with it.
    m_database.prepare("DELETE FROM groups WHERE uuid = ?").bindAll(account->groupUuid).run();
}

nlohmann::ordered_json Accounts::userResponse(const QString& userUuid, const TokenPair& tokens)
{
    auto row = m_database.prepare(
        "SELECT account_state, signup_channel, email, features, group_uuid, uuid, newsletter_allowed, "
        "verified_email FROM users WHERE uuid = ?");
    row.bindAll(userUuid);
    if (!row.step())
        throw ApiError(404, ErrorCode::userLoginError);
    nlohmann::ordered_json user;
    user["accountState"] = row.text(0).toStdString();
    // A NULL sign-up channel leaves the key out of the reply.
    if (!row.isNull(1))
        user["signupChannel"] = row.text(1).toStdString();
    user["email"] = row.text(2).toStdString();
    // Parsed without exceptions: invalid JSON or a non-array value becomes an empty array in the
    // reply.
    nlohmann::json features = nlohmann::json::parse(row.text(3).toStdString(), nullptr, false);
    user["features"] = features.is_array() ? nlohmann::ordered_json(features) : nlohmann::ordered_json::array();
    user["groupUUID"] = row.text(4).toStdString();
    user["token"] = tokens.toJson();
    user["appUserUUID"] = row.text(5).toStdString();
    user["newsletterAllowed"] = row.boolean(6);
    user["verifiedEmail"] = row.boolean(7);
    return user;
}

void Accounts::requireDevice(const QString& deviceUuid)
{
    auto row = m_database.prepare("SELECT 1 FROM devices WHERE uuid = ?");
    row.bindAll(deviceUuid);
    if (!row.step())
        throw ApiError(404, ErrorCode::deviceDoesNotExist);
}

void Accounts::joinGroup(const QString& deviceUuid, const QString& groupUuid)
{
    auto row = m_database.prepare("SELECT group_uuid FROM devices WHERE uuid = ?");
    row.bindAll(deviceUuid);
    if (!row.step())
        throw ApiError(404, ErrorCode::deviceDoesNotExist);
    const std::optional<QString> previous = row.optionalText(0);
    // Moving a device to the group it is already in writes nothing and sends no push.
    if (previous == groupUuid)
        return;
    m_database.prepare("UPDATE devices SET group_uuid = ? WHERE uuid = ?").bindAll(groupUuid, deviceUuid).run();
    // The old group, if any, is told before the new one, so both see the device's move.
    if (previous)
        m_push.toGroup(*previous, PushMessageType::groupChange);
    m_push.toGroup(groupUuid, PushMessageType::groupChange);
}

bool Accounts::isValidEmail(const QString& email)
{
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    return email.size() <= 254 && pattern.match(email).hasMatch();
}

void Accounts::validateEmail(const QString& email)
{
    if (!isValidEmail(email))
        throw ApiError::badRequest(QStringLiteral("The e-mail address is not valid."));
}

void Accounts::validatePassword(const QString& password)
{
    // Too short and too long refuse differently: 7 characters gives the error code
    // invalidPasswordLength, while 129 gives a plain 400 with text.
    if (password.size() < minimumPasswordLength)
        throw ApiError(400, ErrorCode::invalidPasswordLength);
    if (password.size() > maximumPasswordLength)
        throw ApiError::badRequest(QStringLiteral("The password is too long."));
}
