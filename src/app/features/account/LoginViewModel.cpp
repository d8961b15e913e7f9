#include "features/account/LoginViewModel.h"

#include "backend/repository/DeviceRepository.h"
#include "backend/repository/UserRepository.h"
#include "core/ExecuteSafeAsync.h"
#include "core/exceptions/LoginError.h"
#include "features/account/SignInFailure.h"
#include "l10n/AppLocalizations.h"
#include "logging/Logger.h"
#include "ui/forms/FormValidator.h"

LoginViewModel::LoginViewModel(QObject* parent)
    : SocialLoginViewModel(parent)
{ }

QString LoginViewModel::emailErrorText() const
{
    return authErrorText(m_email.error, *AppLocalizations::of(this));
}

QString LoginViewModel::passwordErrorText() const
{
    return authErrorText(m_password.error, *AppLocalizations::of(this));
}

void LoginViewModel::emailChanged(const QString& text)
{
    m_email.change(text, &FormValidator::emailValidationError);
    Q_EMIT formChanged();
}

void LoginViewModel::passwordChanged(const QString& text)
{
    m_password.change(text, &FormValidator::passwordValidationError);
    Q_EMIT formChanged();
}

void LoginViewModel::passwordObscuredChanged(bool obscured)
{
    m_passwordObscured = obscured;
    Q_EMIT formChanged();
}

void LoginViewModel::newsletterChanged(bool newsletter)
{
    m_newsletter = newsletter;
    Q_EMIT formChanged();
}

void LoginViewModel::login()
{
    const bool emailValid = m_email.validateForSubmit(&FormValidator::emailValidationError);
    const bool passwordValid = m_password.validateForSubmit(&FormValidator::passwordValidationError);
    Q_EMIT formChanged();
    if (!emailValid || !passwordValid || loading())
        return;
    run([this]() -> QCoro::Task<void> { co_await signIn(); });
}

QCoro::Task<void> LoginViewModel::signIn()
{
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
