/*
 * Serves the browser side and the token side of an authorization-code sign-in with PKCE. The GET
 * page checks the query with refusal() and echoes its parameters as hidden fields under an e-mail
 * form. The POST from that form is checked again; it stores a code digest with the client,
 * redirect address, challenge, e-mail and expiry, then redirects to the loopback address with the
 * code or an access_denied error. The token endpoint looks the code up by digest and deletes it.
 * It checks client, redirect, expiry and the verifier's S256 digest against the stored challenge,
 * then answers with a random access token and an ID token.
 */
#include "api/IdentityProviderApi.h"

#include "core/Accounts.h"
#include "core/BackendConfig.h"
#include "core/Clock.h"
#include "core/IdTokenSigner.h"
#include "core/RandomSource.h"
#include "core/Router.h"
#include "storage/Database.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// Sent as expires_in in seconds (3600); the access token itself is not stored here.
constexpr qint64 accessTokenLifetimeSeconds = 60 * 60;

// Codes are kept only as digests: the database is no place to pick up a live one.
QString codeDigest(const QString& code)
{
    // SHA-256 of the UTF-8 code as 64 lowercase hex characters; the same function is used to store
    // and to look up, so both sides depend on it staying unchanged.
    return QString::fromLatin1(QCryptographicHash::hash(code.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Shaped like Google's codes ("4/…") and always holding "/" and "+": both must survive the client's
// encoding of the redirect and the token request.
QString newCode()
{
    // redirect() percent-encodes the code, so the client has to decode it and encode it again in
    // the token request; in form encoding a bare '+' reads as a space, and the digest then finds
    // no row.
    return u"4/"_s + RandomSource::token() + u'+' + RandomSource::token().left(10);
}

QString s256(const QString& verifier)
{
    // The S256 transform: SHA-256 of the verifier in base64url without '=' padding, which for 32
    // bytes is always 43 characters, the length challengePattern demands.
    return QString::fromLatin1(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

UrlEncodedForm queryOf(const HttpRequest& request)
{
    // Only the part after the first '?' is parsed; a target without '?' yields an empty form.
    const qsizetype question = request.target.indexOf('?');
    return UrlEncodedForm::parse(question < 0 ? QByteArray() : request.target.mid(question + 1));
}

} // namespace

// All three routes need no authentication and sit outside apiPrefix; one path serves the page on
// GET and the form's submission on POST.
void IdentityProviderApi::addRoutes(Router& router)
{
    router.add("GET", u"oauth2/authorize"_s, AuthKind::none,
        [this](RequestContext& context) { return authorizationPage(context); });
    router.add(
        "POST", u"oauth2/authorize"_s, AuthKind::none, [this](RequestContext& context) { return authorize(context); });
    router.add("POST", u"oauth2/token"_s, AuthKind::none, [this](RequestContext& context) { return token(context); });
}

bool IdentityProviderApi::isLoopbackRedirect(const QString& redirectUri)
{
    // StrictMode makes malformed addresses invalid instead of repairing them; any port and path
    // pass, but not https, user info or a fragment, since redirect() appends its query after the
    // whole string and a fragment would swallow it.
    const QUrl url(redirectUri, QUrl::StrictMode);
    const QString host = url.host();
    // QUrl reports the host of "[::1]" without brackets, so "::1" is the form compared here.
    return url.isValid() && url.scheme() == u"http" && url.userInfo().isEmpty() && !url.hasFragment()
        && (host == u"127.0.0.1" || host == u"::1" || host == u"localhost");
}

std::optional<QString> IdentityProviderApi::refusal(const UrlEncodedForm& parameters) const
{
    // Exactly 43 base64url characters is what s256() produces, so a challenge of any other length
    // could never match a verifier.
    static const QRegularExpression challengePattern(u"^[A-Za-z0-9_-]{43}$"_s);
    if (!m_services.config.googleClientIds.contains(parameters.value(u"client_id"_s)))
        return u"Unknown client."_s;
    if (!isLoopbackRedirect(parameters.value(u"redirect_uri"_s)))
        return u"The redirect address must be http on 127.0.0.1, [::1] or localhost."_s;
    if (parameters.value(u"response_type"_s) != u"code")
        return u"Only response_type code is served."_s;
    // Scope is split on spaces with empty parts dropped: "openid  email" passes, "openidemail"
    // does not.
    if (!parameters.value(u"scope"_s).split(u' ', Qt::SkipEmptyParts).contains(u"openid"_s))
        return u"The scope must include openid."_s;
    if (parameters.value(u"code_challenge_method"_s) != u"S256")
        return u"Only code_challenge_method S256 is accepted."_s;
    if (!challengePattern.match(parameters.value(u"code_challenge"_s)).hasMatch())
        return u"The code_challenge must be a SHA-256 digest in base64url."_s;
    return std::nullopt;
}

HttpResponse IdentityProviderApi::page(int status, const QString& title, const QString& body)
{
    HttpResponse response;
    response.status = status;
    response.contentType = "text/html; charset=utf-8";
    // Only the title is escaped here; body is inserted as given, so callers escape anything they
    // put in it, as the refusal texts show.
    response.body = (u"<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>"_s + title.toHtmlEscaped()
        + u"</title></head>\n<body>\n<h1>"_s + title.toHtmlEscaped() + u"</h1>\n"_s + body + u"</body></html>\n"_s)
                        .toUtf8();
    return response;
}

HttpResponse IdentityProviderApi::redirect(const QString& redirectUri, const QList<QPair<QString, QString>>& parameters)
{
    QByteArray location = redirectUri.toUtf8();
    for (const auto& [name, value] : parameters) {
        location += location.contains('?') ? '&' : '?';
        // Names and values are percent-encoded, so a code's '/' and '+' travel as %2F and %2B.
        location += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    HttpResponse response = HttpResponse::empty(302);
    response.addHeader("Location", location);
    return response;
}

HttpResponse IdentityProviderApi::tokenError(const char* error)
{
    // Token errors use the OAuth JSON shape {"error": …} with status 400.
    return HttpResponse::json({ { "error", error } }, 400);
}

HttpResponse IdentityProviderApi::authorizationPage(RequestContext& context)
{
    // The page takes the request from the query string only; its answer is posted in the body to
    // authorize().
    const UrlEncodedForm parameters = queryOf(context.request);
    if (const auto problem = refusal(parameters))
        return page(400, u"Sign-in request refused"_s, u"<p>"_s + problem->toHtmlEscaped() + u"</p>\n"_s);

    QString hidden;
    // Each parameter is carried forward as a hidden field so authorize() can run refusal() on the
    // same values; email and action are skipped because the form supplies them itself.
    for (const auto& [name, value] : parameters.items()) {
        if (name == u"email" || name == u"action")
            continue;
        hidden += u"<input type=\"hidden\" name=\""_s + name.toHtmlEscaped() + u"\" value=\""_s + value.toHtmlEscaped()
            + u"\">\n"_s;
    }
    const QString form = u"<form method=\"post\" action=\"/oauth2/authorize\">\n"_s + hidden
        + u"<label>E-mail <input type=\"email\" name=\"email\" autocomplete=\"email\" required autofocus></label>\n"
          "<button type=\"submit\" name=\"action\" value=\"continue\">Continue</button>\n"
          "<button type=\"submit\" name=\"action\" value=\"cancel\" formnovalidate>Cancel</button>\n"
          "</form>\n"_s;
    return page(200, u"Sign in to Wimsy Lite (development)"_s, form);
}

HttpResponse IdentityProviderApi::authorize(RequestContext& context)
{
    const UrlEncodedForm parameters = UrlEncodedForm::parse(context.request.body);
    // Checked again because the posted body need not match what the page was shown with.
    if (const auto problem = refusal(parameters))
        return page(400, u"Sign-in request refused"_s, u"<p>"_s + problem->toHtmlEscaped() + u"</p>\n"_s);
    const QString redirectUri = parameters.value(u"redirect_uri"_s);
    QList<QPair<QString, QString>> answer;
    const QString action = parameters.value(u"action"_s);
    // Any other action, including none, gets a 400 page and no redirect.
    if (action == u"cancel") {
        answer.append({ u"error"_s, u"access_denied"_s });
    } else if (action == u"continue") {
        const QString email = parameters.value(u"email"_s).trimmed();
        if (!Accounts::isValidEmail(email))
            return page(400, u"Sign-in request refused"_s, u"<p>Enter a valid e-mail address.</p>\n"_s);
        const qint64 now = Clock::nowMs();
        // Expired codes are purged on every new grant, so old rows do not pile up.
        m_services.database.prepare("DELETE FROM authorization_codes WHERE expires_at <= ?").bindAll(now).run();
        // Only the digest is stored; the plain code leaves only in the redirect.
        const QString code = newCode();
        m_services.database
            .prepare("INSERT INTO authorization_codes (code_digest, client_id, redirect_uri, code_challenge, email, "
                     "expires_at) VALUES (?, ?, ?, ?, ?, ?)")
            .bindAll(codeDigest(code), parameters.value(u"client_id"_s), redirectUri,
                parameters.value(u"code_challenge"_s), email, now + m_services.config.authorizationCodeTtlMs)
            .run();
        answer.append({ u"code"_s, code });
    } else {
        return page(400, u"Sign-in request refused"_s, u"<p>Choose Continue or Cancel.</p>\n"_s);
    }
    // state goes back unchanged on both success and cancel so the client can match the redirect to
    // its request; an empty one is left out.
    const QString state = parameters.value(u"state"_s);
    if (!state.isEmpty())
        answer.append({ u"state"_s, state });
    return redirect(redirectUri, answer);
}

HttpResponse IdentityProviderApi::token(RequestContext& context)
{
    const UrlEncodedForm parameters = UrlEncodedForm::parse(context.request.body);
    const QString code = parameters.value(u"code"_s);

    // Whatever follows, a presented code is used up: a second try with the same code fails even when
    // the first one failed. The refusals are answered, not thrown, so that this deletion is kept.
    std::optional<QString> clientId, redirectUri, challenge, email;
    // Stays 0 and email stays empty when no row is found, which is what later fails the grant.
    qint64 expiresAt = 0;
    if (!code.isEmpty()) {
        auto row = m_services.database.prepare("SELECT client_id, redirect_uri, code_challenge, email, expires_at "
                                               "FROM authorization_codes WHERE code_digest = ?");
        row.bindAll(codeDigest(code));
        // The row is deleted as soon as it is found, before grant type, verifier, client or expiry
        // are checked.
        if (row.step()) {
            clientId = row.text(0);
            redirectUri = row.text(1);
            challenge = row.text(2);
            email = row.text(3);
            expiresAt = row.integer(4);
            m_services.database.prepare("DELETE FROM authorization_codes WHERE code_digest = ?")
                .bindAll(codeDigest(code))
                .run();
        }
    }

    const QString verifier = parameters.value(u"code_verifier"_s);
    // Missing fields give invalid_request, but only after any matching code was already deleted
    // above.
    if (parameters.value(u"grant_type"_s) != u"authorization_code" || code.isEmpty() || verifier.isEmpty()
        || parameters.value(u"client_id"_s).isEmpty() || parameters.value(u"redirect_uri"_s).isEmpty())
        return tokenError("invalid_request");
    const qint64 now = Clock::nowMs();
    // Unknown code, expiry at or before now, another client or redirect address, or a verifier
    // whose S256 digest differs from the stored challenge all give invalid_grant; clientId,
    // redirectUri and challenge are set whenever email is.
    if (!email || expiresAt <= now || *clientId != parameters.value(u"client_id"_s)
        || *redirectUri != parameters.value(u"redirect_uri"_s) || s256(verifier) != *challenge)
        return tokenError("invalid_grant");

    nlohmann::ordered_json answer;
    answer["access_token"] = RandomSource::token().toStdString();
    answer["token_type"] = "Bearer";
    answer["expires_in"] = accessTokenLifetimeSeconds;
    // Issued from the base URL, the client id and e-mail stored with the code, and the same now
    // used for the expiry check.
    answer["id_token"] = m_services.idTokens.issue(m_services.baseUrl.toString(), *clientId, *email, now).toStdString();
    return HttpResponse::json(answer);
}
