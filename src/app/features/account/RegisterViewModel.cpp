#include "features/account/RegisterViewModel.h"

#include "backend/usecase/RegisterUserUseCase.h"
#include "core/ServiceRegistry.h"
#include "core/exceptions/RegisterError.h"
#include "features/account/SignInFailure.h"
#include "l10n/AppLocalizations.h"
#include "logging/Logger.h"
#include "ui/forms/FormValidator.h"

RegisterViewModel::RegisterViewModel(QObject* parent)
    : SocialLoginViewModel(parent)
    , m_registerUser(ServiceRegistry::instance().getShared<RegisterUserUseCase>())
{ }

QString RegisterViewModel::emailErrorText() const
{
    return authErrorText(m_email.error, *AppLocalizations::of(this));
}

QString RegisterViewModel::passwordErrorText() const
{
    return authErrorText(m_password.error, *AppLocalizations::of(this));
}

QString RegisterViewModel::repeatPasswordErrorText() const
{
    return authErrorText(m_repeatPassword.error, *AppLocalizations::of(this));
}

void RegisterViewModel::emailChanged(const QString& text)
{
    m_email.change(text, &FormValidator::emailValidationError);
    Q_EMIT formChanged();
}

void RegisterViewModel::passwordChanged(const QString& text)
{
    m_password.change(text, &FormValidator::passwordValidationError);
    Q_EMIT formChanged();
}

void RegisterViewModel::repeatPasswordChanged(const QString& text)
{
    m_repeatPassword.change(text, repeatRule());
    Q_EMIT formChanged();
}

void RegisterViewModel::passwordObscuredChanged(bool obscured)
{
    m_passwordObscured = obscured;
    Q_EMIT formChanged();
}

void RegisterViewModel::repeatPasswordObscuredChanged(bool obscured)
{
    m_repeatPasswordObscured = obscured;
    Q_EMIT formChanged();
}

void RegisterViewModel::newsletterChanged(bool newsletter)
{
    m_newsletter = newsletter;
    Q_EMIT formChanged();
}

FormField::Rule RegisterViewModel::repeatRule() const
{
    return [password = m_password.text](const QString& repeated, bool allowEmpty) {
        return FormValidator::repeatPasswordValidationError(password, repeated, allowEmpty);
    };
}

void RegisterViewModel::registerUser()
{
    const bool emailValid = m_email.validateForSubmit(&FormValidator::emailValidationError);
    const bool passwordValid = m_password.validateForSubmit(&FormValidator::passwordValidationError);
    const bool repeatValid = m_repeatPassword.validateForSubmit(repeatRule());
    Q_EMIT formChanged();
    if (!emailValid || !passwordValid || !repeatValid || loading())
        return;
    run([this]() -> QCoro::Task<void> { co_await signUp(); });
}

QCoro::Task<void> RegisterViewModel::signUp()
{
    const RegisterUserInput input { FormValidator::normalizedEmail(m_email.text), m_password.text, m_newsletter };
    const Result<UserResponse> result = co_await m_registerUser->execute(input);
    if (!result.isSuccess()) {
        Logger::error(LogType::flow, QStringLiteral("Register failed: ") + result.exceptionText());
        publishError(signInFailure<RegisterError>(result.exception()));
        co_return;
    }
    co_await updateFcmToken();
    signedIn();
}
