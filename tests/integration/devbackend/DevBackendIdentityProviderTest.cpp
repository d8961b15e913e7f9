#include "BackendFixture.h"

#include <sqlite3.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>
#include <QTest>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {

const QString clientId = u"wimsy-lite-desktop"_s;
const QString redirectUri = u"http://127.0.0.1:49152/"_s;
// Unpadded URL-safe base64, the encoding of PKCE challenges and of each JWT segment.
constexpr auto base64url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

using Parameters = QList<QPair<QString, QString>>;

// Joins the pairs in order as name=value with '&', percent-encoding both sides, so a '&', '+' or
// '=' inside a value cannot split the body; {{"a","1 2"}} gives "a=1%202".
QByteArray formBody(const Parameters& parameters)
{
    QByteArray body;
    for (const auto& [name, value] : parameters)
        body += (body.isEmpty() ? "" : "&") + QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    return body;
}

// Replaces the first pair with that name, or appends one; an empty value is still sent as "name="
// rather than dropping the parameter, which the "no challenge method" and "no verifier" rows rely
// on.
void set(Parameters& parameters, const QString& name, const QString& value)
{
    for (auto& item : parameters) {
        if (item.first == name) {
            item.second = value;
            return;
        }
    }
    parameters.append({ name, value });
}

// SHA-256 of the verifier's UTF-8 bytes in unpadded base64url; the 32-byte digest always yields 43
// characters.
QString s256(const QString& verifier)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256).toBase64(base64url));
}

// Reverses the four entities the page's hidden inputs can carry; "&amp;" is undone last so
// "&amp;lt;" becomes "&lt;" and not "<".
QString htmlUnescaped(QString text)
{
    return text.replace(u"&quot;"_s, u"\""_s)
        .replace(u"&lt;"_s, u"<"_s)
        .replace(u"&gt;"_s, u">"_s)
        .replace(u"&amp;"_s, u"&"_s);
}

// One JWT segment: compact JSON, then unpadded base64url.
QByteArray part(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toBase64(base64url);
}

// HS256: the HMAC-SHA256 of "header.claims" under the key becomes the third segment.
QString jwt(const QJsonObject& header, const QJsonObject& claims, const QByteArray& key)
{
    const QByteArray input = part(header) + '.' + part(claims);
    return QString::fromLatin1(
        input + '.' + QMessageAuthenticationCode::hash(input, key, QCryptographicHash::Sha256).toBase64(base64url));
}

// Reads the claims without checking the signature; a token that is not exactly three dot-separated
// parts gives an empty object, so later claim comparisons fail instead of indexing out of range.
QJsonObject claimsOf(const QString& token)
{
    const QList<QByteArray> parts = token.toLatin1().split('.');
    if (parts.size() != 3)
        return {};
    return QJsonDocument::fromJson(QByteArray::fromBase64(parts[1], base64url)).object();
}

// Passed on the backend's command line; the "1" is the code lifetime in seconds that codeExpires
// waits out.
DevBackendProcess::Options configuredOptions()
{
    DevBackendProcess::Options options;
    options.extraArguments = { u"--google-client-id"_s, u"other-desktop"_s, u"--authorization-code-ttl"_s, u"1"_s };
    return options;
}

} // namespace

// The identity provider that stands in for Google's: the authorization page and its form, codes bound
// to a PKCE challenge, the token endpoint, and the ID token that signs in at "users/login/google".
class DevBackendIdentityProviderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void signsInWithTheProvidersIdToken();
    void cancelAnswersAccessDenied();
    void authorizationRequests_data();
    void authorizationRequests();
    void tokenRefusals_data();
    void tokenRefusals();
    void codeWorksOnce();
    void codeExpires();
    void configuredClientIdsReplaceTheDefault();
    void idTokens_data();
    void idTokens();

private:
    // A valid request in a fixed order; submitPage compares the page's hidden fields with this
    // list in order, so reordering it breaks that check.
    Parameters authorizationParameters(const QString& verifier, const QString& state = u"xyz"_s) const;
    // Opens the page, checks its form and posts it as a browser would: the answer to the post.
    TestHttpClient::Reply submitPage(
        BackendFixture& backend, const Parameters& parameters, const QString& email, const QString& action);
    // A code for the e-mail, through page and form; empty (and a failure recorded) when none came.
    QString issueCode(BackendFixture& backend, const QString& verifier, const QString& email);
    // Form-encoded post to oauth2/token; the form carries no client secret, only the PKCE
    // verifier.
    TestHttpClient::Reply exchange(BackendFixture& backend, const Parameters& form);
    Parameters tokenForm(const QString& code, const QString& verifier) const;
    // Always goes to m_backend, registering a fresh device for each call and sending the API key.
    TestHttpClient::Reply googleLogin(const QString& idToken);
    QByteArray storedIdTokenKey();

    BackendFixture m_backend;
    // Another client id instead of the default, and codes that live one second.
    BackendFixture m_configured { configuredOptions() };
};

// If either backend fails to start, initTestCase fails and no test slot runs.
void DevBackendIdentityProviderTest::initTestCase()
{
    QString error;
    QVERIFY2(m_backend.start(&error), qPrintable(error));
    QVERIFY2(m_configured.start(&error), qPrintable(error));
}

Parameters DevBackendIdentityProviderTest::authorizationParameters(const QString& verifier, const QString& state) const
{
    return { { u"response_type"_s, u"code"_s }, { u"client_id"_s, clientId }, { u"redirect_uri"_s, redirectUri },
        { u"scope"_s, u"openid email"_s }, { u"state"_s, state }, { u"code_challenge"_s, s256(verifier) },
        { u"code_challenge_method"_s, u"S256"_s } };
}

TestHttpClient::Reply DevBackendIdentityProviderTest::submitPage(
    BackendFixture& backend, const Parameters& parameters, const QString& email, const QString& action)
{
    // Resolved relative to the base URL, whose path ends in '/', so the base path is kept.
    QUrl pageUrl = backend.process().baseUrl().resolved(QUrl(u"oauth2/authorize"_s));
    // StrictMode takes the query as already percent-encoded by formBody instead of encoding it
    // again.
    pageUrl.setQuery(QString::fromLatin1(formBody(parameters)), QUrl::StrictMode);
    const auto page = backend.http().get(pageUrl);
    // The failure is recorded and the page returned as is, so the caller's own status check fails
    // too.
    if (page.status != 200) {
        QTest::qFail(qPrintable(u"the page answered "_s + QString::fromUtf8(page.body)), __FILE__, __LINE__);
        return page;
    }
    // The form carries every parameter back, next to the e-mail field and the two buttons.
    const QString html = QString::fromUtf8(page.body);
    // Matches only this exact attribute order and quoting; captured names and values are still
    // HTML-escaped, hence htmlUnescaped.
    static const QRegularExpression hidden(u"<input type=\"hidden\" name=\"([^\"]*)\" value=\"([^\"]*)\">"_s);
    Parameters form;
    for (const auto& match : hidden.globalMatch(html))
        form.append({ htmlUnescaped(match.captured(1)), htmlUnescaped(match.captured(2)) });
    // An ordered, exact list comparison: a missing, extra, reordered or altered hidden field fails
    // the page.
    if (form != parameters || !html.contains(u"<form method=\"post\" action=\"/oauth2/authorize\">"_s)
        || !html.contains(u"name=\"email\""_s) || !html.contains(u"name=\"action\" value=\"continue\""_s)
        || !html.contains(u"name=\"action\" value=\"cancel\""_s)) {
        QTest::qFail(qPrintable(u"unexpected page: "_s + html), __FILE__, __LINE__);
        return page;
    }
    // The e-mail and the chosen button follow the echoed fields; an empty e-mail is still sent as
    // a field.
    form.append({ u"email"_s, email });
    form.append({ u"action"_s, action });
    // Posts to the same path without the query, so the parameters reach the server only through
    // the body.
    return backend.http().post(pageUrl.adjusted(QUrl::RemoveQuery), formBody(form),
        { { "Content-Type", "application/x-www-form-urlencoded" } });
}

QString DevBackendIdentityProviderTest::issueCode(
    BackendFixture& backend, const QString& verifier, const QString& email)
{
    // Always uses the default state and the "continue" button.
    const auto answer = submitPage(backend, authorizationParameters(verifier), email, u"continue"_s);
    const QUrl location(QString::fromUtf8(answer.header("Location")));
    // FullyDecoded returns characters such as '/' and '+' exactly as issued, so the code can be
    // sent back unchanged.
    const QString found = QUrlQuery(location).queryItemValue(u"code"_s, QUrl::FullyDecoded);
    // Records the failure but still returns, possibly empty; callers check the result themselves
    // or see a later failure.
    if (answer.status != 302 || found.isEmpty())
        QTest::qFail(qPrintable(u"no code: "_s + QString::fromUtf8(answer.body)), __FILE__, __LINE__);
    return found;
}

Parameters DevBackendIdentityProviderTest::tokenForm(const QString& code, const QString& verifier) const
{
    return { { u"grant_type"_s, u"authorization_code"_s }, { u"code"_s, code }, { u"redirect_uri"_s, redirectUri },
        { u"client_id"_s, clientId }, { u"code_verifier"_s, verifier } };
}

TestHttpClient::Reply DevBackendIdentityProviderTest::exchange(BackendFixture& backend, const Parameters& form)
{
    return backend.http().post(backend.process().baseUrl().resolved(QUrl(u"oauth2/token"_s)), formBody(form),
        { { "Content-Type", "application/x-www-form-urlencoded" } });
}

TestHttpClient::Reply DevBackendIdentityProviderTest::googleLogin(const QString& idToken)
{
    return m_backend.http().post(m_backend.api(u"users/login/google"_s),
        BackendFixture::json({ { "deviceUUID", m_backend.registerDevice() }, { "token", idToken } }), m_backend.key());
}

QByteArray DevBackendIdentityProviderTest::storedIdTokenKey()
{
    const QByteArray path = (m_backend.process().dataDir() + u"/devbackend.db"_s).toUtf8();
    sqlite3* db = nullptr;
    QByteArray key;
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM secrets WHERE name = 'id-token-key'", -1, &statement, nullptr)
                == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW) {
            key = QByteArray(
                static_cast<const char*>(sqlite3_column_blob(statement, 0)), sqlite3_column_bytes(statement, 0));
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return key;
}

void DevBackendIdentityProviderTest::signsInWithTheProvidersIdToken()
{
    // 48 bytes encode to 64 base64url characters.
    const QString verifier = QString::fromLatin1(QByteArray(48, 'v').toBase64(base64url));
    // Holds '/', '+', a space, '&', '<', '"' and '>', so it must survive query encoding, HTML
    // escaping in the hidden field and the redirect unchanged.
    const QString state = u"st/a+te &<\"x\">"_s;
    const auto answer
        = submitPage(m_backend, authorizationParameters(verifier, state), u"ana@example.com"_s, u"continue"_s);
    QCOMPARE(answer.status, 302);
    const QByteArray location = answer.header("Location");
    // The code starts with "4/" and holds a '+'; both must be percent-encoded in the Location, or
    // a '+' left bare would be read back as a space.
    QVERIFY2(location.startsWith(redirectUri.toUtf8() + "?code=4%2F"), location.constData());
    QVERIFY(location.contains("%2B"));
    const QUrlQuery query(QUrl(QString::fromUtf8(location)));
    const QString code = query.queryItemValue(u"code"_s, QUrl::FullyDecoded);
    QVERIFY(code.startsWith(u"4/"_s) && code.contains(u'+'));
    QCOMPARE(query.queryItemValue(u"state"_s, QUrl::FullyDecoded), state);

    const auto token = exchange(m_backend, tokenForm(code, verifier));
    QCOMPARE(token.status, 200);
    // keyOrder looks at the raw body, so the field order is checked, not just the fields'
    // presence.
    QCOMPARE(BackendFixture::keyOrder(token.body),
        QStringList({ u"access_token"_s, u"token_type"_s, u"expires_in"_s, u"id_token"_s }));
    const QJsonObject tokens = token.json().object();
    QCOMPARE(tokens.value("token_type").toString(), u"Bearer"_s);
    QVERIFY(tokens.value("expires_in").toInt() > 0);
    const QString idToken = tokens.value("id_token").toString();
    const QJsonObject claims = claimsOf(idToken);
    QCOMPARE(claims.value("iss").toString(), m_backend.process().baseUrl().toString());
    QCOMPARE(claims.value("aud").toString(), clientId);
    QCOMPARE(claims.value("email").toString(), u"ana@example.com"_s);
    QCOMPARE(claims.value("email_verified").toBool(), true);
    QVERIFY(!claims.value("sub").toString().isEmpty());
    // The ID token lives exactly 600 seconds, and it was issued within a minute of the test's own
    // clock.
    QCOMPARE(claims.value("exp").toInteger() - claims.value("iat").toInteger(), 600);
    QVERIFY(qAbs(claims.value("iat").toInteger() - QDateTime::currentSecsSinceEpoch()) < 60);

    // The ID token signs in: a new account, made by Google, with its address verified.
    const auto first = googleLogin(idToken);
    QCOMPARE(first.status, 200);
    const QJsonObject user = first.json().object();
    QCOMPARE(user.value("email").toString(), u"ana@example.com"_s);
    QCOMPARE(user.value("signupChannel").toString(), u"GOOGLE"_s);
    QCOMPARE(user.value("verifiedEmail").toBool(), true);
    // Signing in again, on another device, finds the same account.
    const auto again = googleLogin(idToken);
    QCOMPARE(again.status, 200);
    QCOMPARE(again.json().object().value("appUserUUID"), user.value("appUserUUID"));

    // An account made with a password is the one an ID token of its address signs in to.
    const auto registered = m_backend.signUp(u"both-ways@example.com"_s);
    // A second verifier: 40 bytes encode to 54 characters.
    const QString other = QString::fromLatin1(QByteArray(40, 'w').toBase64(base64url));
    // Chains issueCode, exchange and the id_token field into googleLogin; a failure at any step
    // shows up as a non-200 status or a different user id.
    const auto viaGoogle
        = googleLogin(exchange(m_backend, tokenForm(issueCode(m_backend, other, u"both-ways@example.com"_s), other))
                          .json()
                          .object()
                          .value("id_token")
                          .toString());
    QCOMPARE(viaGoogle.status, 200);
    QCOMPARE(viaGoogle.json().object().value("appUserUUID").toString(), registered.userId);
}

void DevBackendIdentityProviderTest::cancelAnswersAccessDenied()
{
    // Cancel is sent with an empty e-mail field.
    const auto answer = submitPage(
        m_backend, authorizationParameters(u"cancel-verifier-0123456789-0123456789-0123"_s), QString(), u"cancel"_s);
    QCOMPARE(answer.status, 302);
    // Exact match: only the error and the default state "xyz" are appended, with no code.
    QCOMPARE(answer.header("Location"), redirectUri.toUtf8() + "?error=access_denied&state=xyz");
}

void DevBackendIdentityProviderTest::authorizationRequests_data()
{
    // Each row changes one parameter of an otherwise valid request; status is what the GET of the
    // page must answer.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("status");
    QTest::newRow("unknown client") << u"client_id"_s << u"someone-else"_s << 400;
    QTest::newRow("https redirect") << u"redirect_uri"_s << u"https://127.0.0.1:49152/"_s << 400;
    QTest::newRow("remote redirect") << u"redirect_uri"_s << u"http://example.com:49152/"_s << 400;
    QTest::newRow("other loopback address") << u"redirect_uri"_s << u"http://127.0.0.2:49152/"_s << 400;
    QTest::newRow("redirect with user") << u"redirect_uri"_s << u"http://me@127.0.0.1:49152/"_s << 400;
    QTest::newRow("redirect with fragment") << u"redirect_uri"_s << u"http://127.0.0.1:49152/#x"_s << 400;
    QTest::newRow("plain challenge") << u"code_challenge_method"_s << u"plain"_s << 400;
    // Sent as an empty value, not left out.
    QTest::newRow("no challenge method") << u"code_challenge_method"_s << QString() << 400;
    QTest::newRow("challenge not a digest") << u"code_challenge"_s << u"abc"_s << 400;
    QTest::newRow("no openid") << u"scope"_s << u"email"_s << 400;
    QTest::newRow("implicit flow") << u"response_type"_s << u"token"_s << 400;
    // Accepted variants: IPv6 loopback with a path, "localhost" without a port, and an empty
    // state.
    QTest::newRow("IPv6 loopback") << u"redirect_uri"_s << u"http://[::1]:8080/callback"_s << 200;
    QTest::newRow("localhost without port") << u"redirect_uri"_s << u"http://localhost/"_s << 200;
    QTest::newRow("no state") << u"state"_s << QString() << 200;
}

void DevBackendIdentityProviderTest::authorizationRequests()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(int, status);
    Parameters parameters = authorizationParameters(u"request-verifier-0123456789-0123456789-0123"_s);
    set(parameters, name, value);
    const QUrl endpoint = m_backend.process().baseUrl().resolved(QUrl(u"oauth2/authorize"_s));
    QUrl pageUrl = endpoint;
    pageUrl.setQuery(QString::fromLatin1(formBody(parameters)), QUrl::StrictMode);
    const auto page = m_backend.http().get(pageUrl);
    QCOMPARE(page.status, status);
    // Even a refusal is an HTML page without a Location, so an error is shown in the browser and
    // never sent to an unchecked redirect URI.
    QVERIFY(page.header("Content-Type").startsWith("text/html"));
    QVERIFY(page.header("Location").isEmpty());

    // The form's post is checked the same way: a refused request never redirects.
    Parameters form = parameters;
    form.append({ u"email"_s, u"form@example.com"_s });
    form.append({ u"action"_s, u"continue"_s });
    const auto posted
        = m_backend.http().post(endpoint, formBody(form), { { "Content-Type", "application/x-www-form-urlencoded" } });
    // An accepted request redirects with 302; a refused one answers 400.
    QCOMPARE(posted.status, status == 200 ? 302 : 400);
    QCOMPARE(posted.header("Location").isEmpty(), status != 200);
}

void DevBackendIdentityProviderTest::tokenRefusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("codeUsedUp");
    // codeUsedUp says whether the failed exchange used up the code; only the tampered row leaves
    // the issued code redeemable.
    QTest::newRow("wrong verifier") << u"code_verifier"_s << u"another-verifier-0123456789-0123456789-01"_s
                                    << u"invalid_grant"_s << true;
    QTest::newRow("tampered code") << u"code"_s << u"tamper"_s << u"invalid_grant"_s << false;
    QTest::newRow("other redirect") << u"redirect_uri"_s << u"http://127.0.0.1:49153/"_s << u"invalid_grant"_s << true;
    QTest::newRow("other client") << u"client_id"_s << u"other-desktop"_s << u"invalid_grant"_s << true;
    QTest::newRow("no verifier") << u"code_verifier"_s << QString() << u"invalid_request"_s << true;
    QTest::newRow("other grant") << u"grant_type"_s << u"refresh_token"_s << u"invalid_request"_s << true;
}

void DevBackendIdentityProviderTest::tokenRefusals()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QString, error);
    QFETCH(bool, codeUsedUp);
    const QString verifier = u"refusal-verifier-0123456789-0123456789-0123"_s;
    const QString issued = issueCode(m_backend, verifier, u"refused@example.com"_s);
    QVERIFY(!issued.isEmpty());
    Parameters form = tokenForm(issued, verifier);
    // A tampered code: one character changed, or the "+" read as a space.
    set(form, name, value == u"tamper"_s ? QString(issued).replace(u'+', u' ') : value);
    const auto refused = exchange(m_backend, form);
    QCOMPARE(refused.status, 400);
    // The error body must be exactly {"error": ...}, with no other fields.
    QCOMPARE(refused.json().object(), QJsonObject({ { "error", error } }));

    // The right request afterwards: refused as well once the code was presented.
    const auto retry = exchange(m_backend, tokenForm(issued, verifier));
    // After a tampered code, the untouched code still redeems with 200.
    QCOMPARE(retry.status, codeUsedUp ? 400 : 200);
    if (codeUsedUp)
        QCOMPARE(retry.json().object(), QJsonObject({ { "error", "invalid_grant" } }));
}

// The first exchange succeeds; the second one with the same code and verifier gets invalid_grant.
void DevBackendIdentityProviderTest::codeWorksOnce()
{
    const QString verifier = u"once-verifier-0123456789-0123456789-0123456"_s;
    const QString issued = issueCode(m_backend, verifier, u"once@example.com"_s);
    QCOMPARE(exchange(m_backend, tokenForm(issued, verifier)).status, 200);
    const auto second = exchange(m_backend, tokenForm(issued, verifier));
    QCOMPARE(second.status, 400);
    QCOMPARE(second.json().object(), QJsonObject({ { "error", "invalid_grant" } }));
    // Every code is a new one.
    QVERIFY(issueCode(m_backend, verifier, u"once@example.com"_s) != issued);
}

// m_configured accepts only "other-desktop", so both the page request and the token form switch
// client id.
void DevBackendIdentityProviderTest::codeExpires()
{
    // That backend's codes live one second.
    const QString verifier = u"expiry-verifier-0123456789-0123456789-01234"_s;
    Parameters parameters = authorizationParameters(verifier);
    set(parameters, u"client_id"_s, u"other-desktop"_s);
    const auto answer = submitPage(m_configured, parameters, u"late@example.com"_s, u"continue"_s);
    const QString issued
        = QUrlQuery(QUrl(QString::fromUtf8(answer.header("Location")))).queryItemValue(u"code"_s, QUrl::FullyDecoded);
    QVERIFY(!issued.isEmpty());
    // 1.5 seconds is past the one-second code lifetime.
    QTest::qWait(1500);
    Parameters form = tokenForm(issued, verifier);
    set(form, u"client_id"_s, u"other-desktop"_s);
    const auto late = exchange(m_configured, form);
    QCOMPARE(late.status, 400);
    QCOMPARE(late.json().object(), QJsonObject({ { "error", "invalid_grant" } }));
}

// On m_configured the default client id is refused and the configured one accepted; only the GET
// of the page is checked.
void DevBackendIdentityProviderTest::configuredClientIdsReplaceTheDefault()
{
    const QUrl endpoint = m_configured.process().baseUrl().resolved(QUrl(u"oauth2/authorize"_s));
    Parameters parameters = authorizationParameters(u"config-verifier-0123456789-0123456789-0123"_s);
    QUrl defaultClient = endpoint;
    defaultClient.setQuery(QString::fromLatin1(formBody(parameters)), QUrl::StrictMode);
    QCOMPARE(m_configured.http().get(defaultClient).status, 400);
    set(parameters, u"client_id"_s, u"other-desktop"_s);
    QUrl configuredClient = endpoint;
    configuredClient.setQuery(QString::fromLatin1(formBody(parameters)), QUrl::StrictMode);
    QCOMPARE(m_configured.http().get(configuredClient).status, 200);
}

void DevBackendIdentityProviderTest::idTokens_data()
{
    // The key is read from the "secrets" table of the backend's database and must be 32 bytes
    // long.
    const QByteArray key = storedIdTokenKey();
    QCOMPARE(key.size(), 32);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QJsonObject header { { "alg", "HS256" }, { "typ", "JWT" } };
    const QJsonObject claims { { "iss", m_backend.process().baseUrl().toString() }, { "aud", clientId },
        { "sub", "1234" }, { "email", "forged@example.com" }, { "email_verified", true }, { "iat", now },
        { "exp", now + 600 } };
    auto with = [&claims](const char* name, const QJsonValue& value) {
        QJsonObject changed = claims;
        changed.insert(QLatin1String(name), value);
        return changed;
    };
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("expected");
    // The summary errorOf gives for a successful reply.
    const QString ok = u"HTTP 200, errorCode -1, status -1"_s;
    // Every rejected token must get this same 401 answer, whatever the reason.
    const QString refused = BackendFixture::expectedError(401, 28);
    // The test signs as the backend does, so the refusals below are about the claims alone.
    QTest::newRow("signed with the backend's key") << jwt(header, claims, key) << ok;
    // Same claims, signed with 32 bytes of 'k' instead of the stored key.
    QTest::newRow("other key") << jwt(header, claims, QByteArray(32, 'k')) << refused;
    QTest::newRow("expired") << jwt(header, with("exp", now - 60), key) << refused;
    QTest::newRow("other issuer") << jwt(header, with("iss", "https://accounts.google.com"), key) << refused;
    QTest::newRow("other audience") << jwt(header, with("aud", "someone-else"), key) << refused;
    QTest::newRow("no e-mail") << jwt(header, with("email", QJsonValue()), key) << refused;
    // Header "alg": "none" with an empty signature segment.
    QTest::newRow("unsigned") << QString::fromLatin1(part({ { "alg", "none" } }) + '.' + part(claims) + '.') << refused;
    const QString genuine = jwt(header, claims, key);
    const QList<QString> pieces = genuine.split(u'.');
    // Keeps the genuine header and signature but swaps in other claims, so the signature no longer
    // matches the payload.
    QTest::newRow("payload swapped") << pieces[0] + u'.'
            + QString::fromLatin1(part(with("email", "victim@example.com"))) + u'.'
            + pieces[2] << refused;
    // Not three segments.
    QTest::newRow("not a token") << u"abc"_s << refused;
}

void DevBackendIdentityProviderTest::idTokens()
{
    QFETCH(QString, token);
    QFETCH(QString, expected);
    // errorOf summarises the reply as one string, compared exactly.
    QCOMPARE(BackendFixture::errorOf(googleLogin(token)), expected);
}

QTEST_GUILESS_MAIN(DevBackendIdentityProviderTest)
#include "DevBackendIdentityProviderTest.moc"
