/*
 * Handles e-mail sign-in: login() validates the form and then runs signIn(), which fetches the
 * device id and logs in with the normalized e-mail. A failure is logged and published as a sign-in
 * error; on success updateFcmToken() finishes before signedIn() is called.
 */
#include "features/account/LoginViewModel.h"

#include "backend/repository/DeviceRepository.h"
#include "backend/repository/UserRepository.h"
#include "core/ExecuteSafeAsync.h"
#include "core/exceptions/LoginError.h"
#include "features/account/SignInFailure.h"
#include "logging/Logger.h"
#include "ui/forms/FormValidator.h"

LoginViewModel::LoginViewModel(QObject* parent)
    : SocialLoginViewModel(parent)
{ }

void LoginViewModel::login()
{
    const bool valid = validateCredentials();
    // Emitted before the early return, so the form is refreshed even when it is invalid or a
    // sign-in is already running.
    Q_EMIT formChanged();
    if (!valid || loading())
        return;
    run([this]() -> QCoro::Task<void> { co_await signIn(); });
}

QCoro::Task<void> LoginViewModel::signIn()
{
    // E-mail and password are copied at call time, so later edits to the form do not change this
    // request.
    auto steps = [this, email = FormValidator::normalizedEmail(m_email.text),
                     password = m_password.text]() -> QCoro::Task<void> {
        const QString deviceId = (co_await m_devices->getDeviceId()).valueOrThrow();
        (co_await m_users->login(deviceId, email, password)).rethrowIfFailure();
    };
    const Result<void> result = co_await executeSafeAsync<void>(std::move(steps));
    if (!result.isSuccess()) {
        Logger::error(LogType::flow, QStringLiteral("Login failed: ") + result.exceptionText());
        publishError(signInFailure<LoginError>(result.exception()));
        co_return;
    }
    co_await updateFcmToken();
    signedIn();
}
