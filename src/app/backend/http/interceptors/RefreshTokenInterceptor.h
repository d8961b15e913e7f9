#pragma once

#include "backend/http/HttpInterceptor.h"
#include "backend/model/auth/Token.h"
#include "core/exceptions/AppException.h"

#include <QObject>

#include <memory>
#include <optional>

class HttpClient;
class PreferenceStore;

// Renews an expired session when the backend answers 401 to a call that carried the session's bearer
// token, and repeats the refused call once with the new access token. When the renewal call itself is refused, the
// session is over: the client says so (HttpClient::sessionEnded) and the call ends as UnauthorizedException.
class RefreshTokenInterceptor : public HttpInterceptor {
public:
    RefreshTokenInterceptor(HttpClient& client, std::shared_ptr<PreferenceStore> store);
    ~RefreshTokenInterceptor() override;

    QCoro::Task<HttpOutcome> onError(const HttpCall& call, HttpOutcome outcome) override;

    // How one renewal ended: a token, nothing (no refresh token stored), or a failure.
    struct Renewal {
        std::optional<Token> token;
        ExceptionPtr failure;
    };

private:
    class InFlight;

    // The exception that ends the refused call, or nothing when `repeated` holds the repetition's outcome.
    QCoro::Task<ExceptionPtr> renewAndRepeat(const HttpCall& call, std::optional<HttpOutcome>& repeated);
    QCoro::Task<Renewal> sharedRenewal();
    QCoro::Task<Renewal> renew();

    HttpClient& m_client;
    std::shared_ptr<PreferenceStore> m_store;
    std::shared_ptr<InFlight> m_inFlight;
};
