/*
 * Turns a 401 on a bearer-authenticated call into one session renewal and one repetition of that
 * call. onError passes every other failure on. renewAndRepeat decides whether renewal applies.
 * sharedRenewal lets concurrent refusals wait on a single InFlight object, and renew trades the
 * stored refresh token for new tokens. If the repeat runs, its outcome replaces the original;
 * otherwise an exception is attached.
 */
#include "backend/http/interceptors/RefreshTokenInterceptor.h"

#include "backend/http/AuthHeaders.h"
#include "backend/http/Endpoints.h"
#include "backend/http/HttpClient.h"
#include "backend/http/PerformRequest.h"
#include "backend/model/auth/RefreshTokenRequest.h"
#include "backend/storage/PreferenceKeys.h"
#include "backend/storage/PreferenceStore.h"
#include "core/exceptions/UnauthorizedException.h"
#include "core/ExecuteSafeAsync.h"
#include "logging/Logger.h"

#include <qcorosignal.h>

// The renewal that is under way; calls refused meanwhile wait for it instead of sending their own.
class RefreshTokenInterceptor::InFlight : public QObject {
    Q_OBJECT
public:
    Renewal result;
Q_SIGNALS:
    void finished();
};

namespace {

// Builds the exception that ends a refused call, recording its method, URL and endpoint path.
ExceptionPtr unauthorized(const HttpCall& call, const QString& detail)
{
    UnauthorizedException::FailedRequest request;
    request.method = call.method;
    request.url = call.url;
    request.basePath = call.basePath();
    return std::make_shared<UnauthorizedException>(detail, request);
}

} // namespace

RefreshTokenInterceptor::RefreshTokenInterceptor(HttpClient& client, std::shared_ptr<PreferenceStore> store)
    : m_client(client)
    , m_store(std::move(store))
{ }

RefreshTokenInterceptor::~RefreshTokenInterceptor() = default;

QCoro::Task<HttpOutcome> RefreshTokenInterceptor::onError(const HttpCall& call, HttpOutcome outcome)
{
    const HttpFailure& failure = *outcome.failure;
    // Transport failures, failures that already carry an exception, and statuses other than 401
    // pass through untouched.
    if (failure.exception || !failure.response || failure.response->status != 401)
        co_return outcome;
    std::optional<HttpOutcome> repeated;
    const ExceptionPtr ending = co_await renewAndRepeat(call, repeated);
    if (repeated)
        co_return std::move(*repeated);
    // The original response stays in the outcome; only the exception explaining why the call ended
    // is added.
    outcome.failure->exception = ending;
    co_return outcome;
}

QCoro::Task<ExceptionPtr> RefreshTokenInterceptor::renewAndRepeat(
    const HttpCall& call, std::optional<HttpOutcome>& repeated)
{
    // A refusal of the renewal call itself would otherwise try to renew again; instead it ends the
    // session.
    if (call.path.contains(QLatin1String("refresh_token"))) {
        Q_EMIT m_client.sessionEnded();
        co_return unauthorized(call, QStringLiteral("the session renewal was refused"));
    }
    // The repeat carries renewed = true, so a second 401 on it ends the call instead of looping.
    if (call.renewed)
        co_return unauthorized(call, QStringLiteral("refused again after the session was renewed"));
    // Only a refused session renews. A call authenticated by the API key (a wrong password at login)
    // says nothing about the stored session, which must stay as it is.
    if (!call.header("Authorization").value_or(QByteArray()).startsWith("Bearer "))
        co_return unauthorized(call, QStringLiteral("refused without a session"));

    std::optional<QString> oldAccessToken;
    try {
        // Read before renewing so the new token can be compared with it; an equal token means the
        // session was not renewed.
        oldAccessToken = co_await m_store->getString(PreferenceKeys::accessToken);
    } catch (...) {
        co_return detail::captureException(std::current_exception());
    }
    const Renewal renewal = co_await sharedRenewal();
    if (renewal.failure)
        co_return renewal.failure;
    if (!renewal.token || renewal.token->accessToken == oldAccessToken.value_or(QString()))
        co_return unauthorized(call, QStringLiteral("the session could not be renewed"));

    HttpCall again = call;
    again.renewed = true;
    again.setHeader("Authorization", createBearerAccessToken(renewal.token->accessToken).toUtf8());
    // The repeat goes through the client, so its outcome may itself be a failure.
    repeated = co_await m_client.fetch(std::move(again));
    co_return ExceptionPtr();
}

QCoro::Task<RefreshTokenInterceptor::Renewal> RefreshTokenInterceptor::sharedRenewal()
{
    // Concurrent 401s share one renewal: the backend rotates refresh tokens, so a second renewal
    // with the old token would sign the user out.
    std::shared_ptr<InFlight> running = m_inFlight;
    // The local shared_ptr keeps the object alive after m_inFlight is reset, while waiters still
    // read its result.
    if (running) {
        co_await qCoro(running.get(), &InFlight::finished);
        Renewal shared = running->result;
        co_return shared;
    }
    running = std::make_shared<InFlight>();
    // Published before the first suspension, so a 401 that arrives during renew finds it and
    // waits.
    m_inFlight = running;
    Renewal own = co_await renew();
    running->result = own;
    // Cleared before the signal, so a refusal after this point starts a fresh renewal with the
    // rotated token.
    m_inFlight.reset();
    Q_EMIT running->finished();
    co_return own;
}

QCoro::Task<RefreshTokenInterceptor::Renewal> RefreshTokenInterceptor::renew()
{
    try {
        const std::optional<QString> refreshToken = co_await m_store->getString(PreferenceKeys::refreshToken);
        // Without a refresh token there is nothing to renew; the empty Renewal makes the call end
        // as unauthorized.
        if (!refreshToken || refreshToken->isEmpty())
            co_return Renewal {};
        ApiRequest request;
        request.request = Endpoints::refreshToken;
        request.body = RefreshTokenRequest { *refreshToken }.toJson();
        const Token token = co_await performRequest<Token>(m_client, std::move(request), &Token::fromMap);
        // Stored before any waiting call repeats, so the next renewal reads the rotated token.
        co_await m_store->setString(PreferenceKeys::accessToken, token.accessToken);
        co_await m_store->setString(PreferenceKeys::refreshToken, token.refreshToken);
        co_return Renewal { token, nullptr };
    } catch (...) {
        // Any failure, a refused renewal call included, becomes the Renewal's failure, and
        // renewAndRepeat returns it as the call's exception.
        const ExceptionPtr failure = detail::captureException(std::current_exception());
        Logger::error(LogType::http, QStringLiteral("Session renewal failed: ") + failure->text());
        co_return Renewal { std::nullopt, failure };
    }
}

#include "RefreshTokenInterceptor.moc"
