/*
 * Registers the account endpoints on the router and implements each one against the shared backend
 * services: accounts, sessions, the database and the ID-token verifier. Handlers read a JSON body
 * through JsonInput and check it. They then either throw ApiError with an HTTP status and error
 * code or answer through HttpResponse. Password login, free registration and social login all
 * finish in signIn, which joins the device to the account's group and issues a new token pair.
 * Bearer routes act on the identity already in context.caller. Mail requests only become rows in
 * the mails table, and deleting an account queues its clip files for removal on
 * context.afterCommit.
 */
#include "api/AccountApi.h"

#include "core/Accounts.h"
#include "core/ApiError.h"
#include "core/BackendConfig.h"
#include "core/Clock.h"
#include "core/IdTokenSigner.h"
#include "core/JsonInput.h"
#include "core/PasswordHasher.h"
#include "core/Router.h"
#include "core/Sessions.h"
#include "storage/Database.h"

#include <QFile>

using namespace Qt::StringLiterals;

void AccountApi::addRoutes(Router& router)
{
    // Adapts a member handler to the router's callable type; the lambda captures this, so this
    // AccountApi must outlive every route it adds.
    auto bind = [this](HttpResponse (AccountApi::*handler)(RequestContext&)) {
        return [this, handler](RequestContext& context) { return (this->*handler)(context); };
    };
    router.add("POST", apiPrefix + u"users/login"_s, AuthKind::apiKey, bind(&AccountApi::login));
    router.add("POST", apiPrefix + u"users/register/free"_s, AuthKind::apiKey, bind(&AccountApi::registerFree));
    router.add("POST", apiPrefix + u"users/upgrade_anonymous"_s, AuthKind::bearer, bind(&AccountApi::upgradeAnonymous));
    // Both social routes share socialLogin; the provider string is matched against
    // social_identities.provider and, upper-cased, becomes the signup channel of a new account.
    router.add("POST", apiPrefix + u"users/login/google"_s, AuthKind::apiKey,
        [this](RequestContext& context) { return socialLogin(context, u"google"_s); });
    router.add("POST", apiPrefix + u"users/login/apple"_s, AuthKind::apiKey,
        [this](RequestContext& context) { return socialLogin(context, u"apple"_s); });
    router.add("POST", apiPrefix + u"users/reset_password"_s, AuthKind::apiKey, bind(&AccountApi::resetPassword));
    router.add("GET", apiPrefix + u"users/user"_s, AuthKind::bearer, bind(&AccountApi::getUser));
    router.add("DELETE", apiPrefix + u"users/user"_s, AuthKind::bearer, bind(&AccountApi::deleteUser));
    router.add("PUT", apiPrefix + u"users/change_password"_s, AuthKind::bearer, bind(&AccountApi::changePassword));
    router.add("PUT", apiPrefix + u"users/newsletter"_s, AuthKind::bearer, bind(&AccountApi::updateNewsletter));
    router.add(
        "PUT", apiPrefix + u"users/email/send_verification"_s, AuthKind::bearer, bind(&AccountApi::sendVerification));
    // No session is required here: the refresh token in the body is what Sessions::renew works
    // from.
    router.add("POST", apiPrefix + u"refresh_token"_s, AuthKind::none, bind(&AccountApi::refreshToken));
}

HttpResponse AccountApi::signIn(const QString& userUuid, const QString& deviceUuid)
{
    // Every caller passes the uuid of an account it has just found or created.
    const auto account = m_services.accounts.find(userUuid);
    m_services.accounts.joinGroup(deviceUuid, account->groupUuid);
    // A fresh session is issued on every sign-in, tied to this user and device.
    const TokenPair tokens = m_services.sessions.issue(userUuid, deviceUuid);
    return HttpResponse::json(m_services.accounts.userResponse(userUuid, tokens));
}

HttpResponse AccountApi::login(RequestContext& context)
{
    const auto input = JsonInput::fromBody(context.request.body);
    const QString deviceUuid = input.requiredString("deviceUUID");
    const QString username = input.requiredString("username");
    const QString password = input.requiredString("password");
    m_services.accounts.requireDevice(deviceUuid);
    // An unknown address and an account without a password hash, such as a social or anonymous
    // one, all fail the same check below.
    const auto account = m_services.accounts.findByEmail(username);
    // One answer for an unknown address and a wrong password: the login tells nobody which accounts exist.
    if (!account || !account->passwordHash || !PasswordHasher::verify(password, *account->passwordHash))
        throw ApiError(401, ErrorCode::userLoginError);
    return signIn(account->uuid, deviceUuid);
}

HttpResponse AccountApi::registerFree(RequestContext& context)
{
    const auto input = JsonInput::fromBody(context.request.body);
    const QString deviceUuid = input.requiredString("deviceUUID");
    const QString username = input.requiredString("username");
    const QString password = input.requiredString("password");
    const bool newsletter = input.requiredBool("isNewsletterAllowed");
    input.requiredBool("hasAppSpecificContent");
    const bool anonymous = input.requiredBool("isMocAnonymousUser");
    m_services.accounts.requireDevice(deviceUuid);

    Accounts::NewAccount account;
    account.newsletterAllowed = newsletter;
    // An anonymous registration neither validates nor stores the username and password, so the
    // account is created without e-mail or password until upgradeAnonymous adds them.
    if (anonymous) {
        account.accountState = u"ANONYMOUS"_s;
        account.signupChannel = u"ANONYMOUS"_s;
    } else {
        Accounts::validateEmail(username);
        Accounts::validatePassword(password);
        account.email = username;
        account.password = password;
    }
    return signIn(m_services.accounts.create(account), deviceUuid);
}

HttpResponse AccountApi::upgradeAnonymous(RequestContext& context)
{
    const auto input = JsonInput::fromBody(context.request.body);
    const QString deviceUuid = input.requiredString("deviceUUID");
    const QString username = input.requiredString("username");
    const QString password = input.requiredString("password");
    const bool newsletter = input.requiredBool("isNewsletterAllowed");
    // Only an anonymous caller may upgrade; a missing or already registered account answers 409
    // userAlreadyExistsError.
    const auto account = m_services.accounts.find(context.caller.userUuid);
    if (!account || !m_services.accounts.isAnonymous(*account))
        throw ApiError(409, ErrorCode::userAlreadyExistsError);
    Accounts::validateEmail(username);
    Accounts::validatePassword(password);
    // An address already used by any account answers 409 userRegistrationError before anything is
    // written.
    if (m_services.accounts.findByEmail(username))
        throw ApiError(409, ErrorCode::userRegistrationError);
    // The upgrading device joins the account's group, then the row becomes an active e-mail
    // account with an unverified address.
    m_services.accounts.joinGroup(deviceUuid, account->groupUuid);
    m_services.database
        .prepare("UPDATE users SET email = ?, password_hash = ?, newsletter_allowed = ?, account_state = 'ACTIVE', "
                 "signup_channel = 'EMAIL', verified_email = 0 WHERE uuid = ?")
        .bindAll(username, PasswordHasher::hash(password), newsletter, account->uuid)
        .run();
    // No new session is issued: the caller's current token pair is returned, so the session that
    // made the request stays in use.
    return HttpResponse::json(
        m_services.accounts.userResponse(account->uuid, m_services.sessions.tokens(context.caller.sessionId)));
}

HttpResponse AccountApi::socialLogin(RequestContext& context, const QString& provider)
{
    const auto input = JsonInput::fromBody(context.request.body);
    const QString deviceUuid = input.requiredString("deviceUUID");
    const QString token = input.requiredString("token");
    m_services.accounts.requireDevice(deviceUuid);
    // Accepted: identities registered beforehand through the test-control API, and for Google the ID
    // tokens of this backend's own identity provider. This backend cannot ask a real provider whether
    // a token is genuine, so it trusts no other.
    auto identity = m_services.database.prepare("SELECT email FROM social_identities WHERE provider = ? AND token = ?");
    identity.bindAll(provider, token);
    std::optional<QString> email;
    // A registered identity for this provider and token wins. Failing that, only a Google token
    // gets a second chance as an ID token of this backend, checked with its base URL, the
    // configured Google client IDs and the current time. An Apple token without a registered
    // identity is always refused with 401.
    if (identity.step())
        email = identity.text(0);
    else if (provider == u"google")
        email = m_services.idTokens.verify(
            token, m_services.baseUrl.toString(), m_services.config.googleClientIds, Clock::nowMs());
    if (!email)
        throw ApiError(401, ErrorCode::badTokenProviderError);
    QString userUuid;
    // An existing account with that address is signed in whatever its signup channel; otherwise a
    // password-less account with a verified e-mail and channel GOOGLE or APPLE is created.
    if (const auto existing = m_services.accounts.findByEmail(*email)) {
        userUuid = existing->uuid;
    } else {
        Accounts::NewAccount account;
        account.email = *email;
        account.signupChannel = provider.toUpper();
        account.verifiedEmail = true;
        userUuid = m_services.accounts.create(account);
    }
    return signIn(userUuid, deviceUuid);
}

HttpResponse AccountApi::resetPassword(RequestContext& context)
{
    const auto input = JsonInput::fromBody(context.request.body);
    const QString lang = input.requiredString("lang");
    const QString username = input.requiredString("username");
    // Unknown addresses answer 404 and password-less accounts 400, so only an account with a
    // password can ask for a reset.
    const auto account = m_services.accounts.findByEmail(username);
    if (!account)
        throw ApiError(404, ErrorCode::userNotFoundAuth2);
    if (!account->passwordHash)
        throw ApiError(400, ErrorCode::unsupportedPasswordReset);
    // Nothing is sent from this handler; a row in mails records the request, with the language cut
    // to its first eight characters.
    m_services.database.prepare("INSERT INTO mails (kind, email, lang, created_at) VALUES ('reset_password', ?, ?, ?)")
        .bindAll(account->email, lang.left(8), Clock::nowMs())
        .run();
    return HttpResponse::empty();
}

HttpResponse AccountApi::getUser(RequestContext& context)
{
    return HttpResponse::json(m_services.accounts.userResponse(
        context.caller.userUuid, m_services.sessions.tokens(context.caller.sessionId)));
}

HttpResponse AccountApi::deleteUser(RequestContext& context)
{
    // File names of every clip in the caller's whole group are gathered while the account still
    // exists.
    auto files = m_services.database.prepare(
        "SELECT c.file_name FROM clips c JOIN subjects s ON s.uuid = c.subject_uuid WHERE s.group_uuid = ?");
    files.bindAll(context.caller.groupUuid);
    QStringList owned;
    while (files.step())
        owned.append(files.text(0));
    m_services.accounts.remove(context.caller.userUuid);
    const QString dataDir = m_services.config.dataDir;
    // Files are removed only in the afterCommit callback, which holds copies of the names and the
    // data directory because it runs after this handler has returned. Only names under clips/ are
    // deleted; other stored names are left alone.
    context.afterCommit.push_back([owned, dataDir] {
        for (const QString& file : owned) {
            if (file.startsWith(u"clips/"_s))
                QFile::remove(dataDir + u'/' + file);
        }
    });
    return HttpResponse::empty();
}

HttpResponse AccountApi::changePassword(RequestContext& context)
{
    const auto input = JsonInput::fromBody(context.request.body);
    const QString oldPassword = input.requiredString("oldPassword");
    const QString newPassword = input.requiredString("newPassword");
    const auto account = m_services.accounts.find(context.caller.userUuid);
    // Password-less accounts, such as social or anonymous ones, cannot change a password and
    // answer 400.
    if (!account || !account->passwordHash)
        throw ApiError(400, ErrorCode::unsupportedPasswordReset);
    // 400, not 401: a wrong old password must not look like an ended session to the station.
    if (!PasswordHasher::verify(oldPassword, *account->passwordHash))
        throw ApiError(400, ErrorCode::userLoginError);
    // The new password is validated only once the old one has been verified.
    Accounts::validatePassword(newPassword);
    m_services.database.prepare("UPDATE users SET password_hash = ? WHERE uuid = ?")
        .bindAll(PasswordHasher::hash(newPassword), account->uuid)
        .run();
    return HttpResponse::empty();
}

// Only the exact strings true and false are accepted; any other value, e.g. "1" or "True", is
// refused with 400.
bool AccountApi::newsletterQuery(const RequestContext& context) const
{
    const QString value = context.request.queryValue(u"newsletterAllowed"_s);
    if (value == u"true")
        return true;
    if (value == u"false")
        return false;
    throw ApiError::badRequest(u"Query \"newsletterAllowed\" must be true or false."_s);
}

HttpResponse AccountApi::updateNewsletter(RequestContext& context)
{
    m_services.database.prepare("UPDATE users SET newsletter_allowed = ? WHERE uuid = ?")
        .bindAll(newsletterQuery(context), context.caller.userUuid)
        .run();
    return HttpResponse::empty();
}

HttpResponse AccountApi::sendVerification(RequestContext& context)
{
    // The query is parsed first, so a bad value refuses the request before anything is written.
    const bool newsletter = newsletterQuery(context);
    const auto account = m_services.accounts.find(context.caller.userUuid);
    if (m_services.accounts.isAnonymous(*account))
        throw ApiError::badRequest(u"The account has no e-mail address."_s);
    m_services.database.prepare("UPDATE users SET newsletter_allowed = ? WHERE uuid = ?")
        .bindAll(newsletter, account->uuid)
        .run();
    // The verification mail is only queued as a mails row, with no language.
    m_services.database.prepare("INSERT INTO mails (kind, email, lang, created_at) VALUES ('verification', ?, NULL, ?)")
        .bindAll(account->email, Clock::nowMs())
        .run();
    return HttpResponse::empty();
}

HttpResponse AccountApi::refreshToken(RequestContext& context)
{
    const auto input = JsonInput::fromBody(context.request.body);
    return HttpResponse::json(m_services.sessions.renew(input.requiredString("refreshToken")).toJson());
}
