/*
 * Runs the registration form on top of the base's e-mail and password fields. Each keystroke in
 * the repeated password is checked through FormField::change. registerUser validates all three
 * fields for a submit, emits formChanged so the errors show, and only then starts signUp through
 * run. signUp calls the use case. On failure it logs and publishes a RegisterError, or the
 * no-connection failure unchanged. On success it hands over the push token and marks the session
 * signed in.
 */
#include "features/account/RegisterViewModel.h"

#include "backend/usecase/RegisterUserUseCase.h"
#include "core/ServiceRegistry.h"
#include "core/exceptions/RegisterError.h"
#include "features/account/SignInFailure.h"
#include "logging/Logger.h"
#include "ui/forms/FormValidator.h"

RegisterViewModel::RegisterViewModel(QObject* parent)
    : SocialLoginViewModel(parent)
    , m_registerUser(ServiceRegistry::instance().getShared<RegisterUserUseCase>())
{ }

QString RegisterViewModel::repeatPasswordErrorText() const
{
    return errorText(m_repeatPassword.error);
}

void RegisterViewModel::repeatPasswordChanged(const QString& text)
{
    m_repeatPassword.change(text, repeatRule());
    Q_EMIT formChanged();
}

void RegisterViewModel::repeatPasswordObscuredChanged(bool obscured)
{
    m_repeatPasswordObscured = obscured;
    Q_EMIT formChanged();
}

FormField::Rule RegisterViewModel::repeatRule() const
{
    // The lambda captures a copy of the password as it is now. If the password is "abc1" and the
    // repeat "abc1" passes, and the password later becomes "abc12", the repeat keeps its old error
    // state until it is edited again or submitted.
    return [password = m_password.text](const QString& repeated, bool allowEmpty) {
        return FormValidator::repeatPasswordValidationError(password, repeated, allowEmpty);
    };
}

void RegisterViewModel::registerUser()
{
    // Both results are taken before they are combined, so every field gets its error even when an
    // earlier field fails.
    const bool credentialsValid = validateCredentials();
    const bool repeatValid = m_repeatPassword.validateForSubmit(repeatRule());
    Q_EMIT formChanged();
    // The errors still show during a running registration, but a second press sends nothing.
    if (!credentialsValid || !repeatValid || loading())
        return;
    run([this]() -> QCoro::Task<void> { co_await signUp(); });
}

QCoro::Task<void> RegisterViewModel::signUp()
{
    // The newsletter choice from the base goes with the normalized e-mail; the login form never
    // sends it.
    const RegisterUserInput input { FormValidator::normalizedEmail(m_email.text), m_password.text, m_newsletter };
    const Result<UserResponse> result = co_await m_registerUser->execute(input);
    if (!result.isSuccess()) {
        Logger::error(LogType::flow, QStringLiteral("Register failed: ") + result.exceptionText());
        publishError(signInFailure<RegisterError>(result.exception()));
        co_return;
    }
    // A failed token update is only logged inside updateFcmToken, so signedIn follows either way.
    co_await updateFcmToken();
    signedIn();
}
