/*
 * Runs the password reset form. Typing checks the e-mail through FormField::change. resetPasword
 * validates it for a submit, emits formChanged so the error shows, and starts requestReset through
 * run unless the e-mail fails or a request is already running. requestReset sends the platform's
 * language code and the normalized e-mail to the user repository. A failure is logged and
 * published as a ResetPasswordError, or as the no-connection failure unchanged.
 */
#include "features/account/ResetPasswordViewModel.h"

#include "backend/repository/UserRepository.h"
#include "core/ServiceRegistry.h"
#include "core/exceptions/ResetPasswordError.h"
#include "core/platform/PlatformHelper.h"
#include "features/account/SignInFailure.h"
#include "l10n/AppLocalizations.h"
#include "logging/Logger.h"
#include "ui/forms/FormValidator.h"

ResetPasswordViewModel::ResetPasswordViewModel(QObject* parent)
    : BaseViewModel(parent)
    , m_users(ServiceRegistry::instance().getShared<UserRepository>())
    , m_platform(ServiceRegistry::instance().getShared<PlatformHelper>())
{ }

QString ResetPasswordViewModel::emailErrorText() const
{
    return authErrorText(m_email.error, *AppLocalizations::of(this));
}

void ResetPasswordViewModel::emailChanged(const QString& text)
{
    m_email.change(text, &FormValidator::emailValidationError);
    Q_EMIT formChanged();
}

void ResetPasswordViewModel::resetPasword()
{
    const bool emailValid = m_email.validateForSubmit(&FormValidator::emailValidationError);
    Q_EMIT formChanged();
    // While a request is loading, another press only refreshes the error.
    if (!emailValid || loading())
        return;
    run([this]() -> QCoro::Task<void> { co_await requestReset(); });
}

QCoro::Task<void> ResetPasswordViewModel::requestReset()
{
    const Result<void> result
        = co_await m_users->resetPassword(m_platform->languageCode(), FormValidator::normalizedEmail(m_email.text));
    if (!result.isSuccess()) {
        Logger::error(LogType::flow, QStringLiteral("Login failed: ") + result.exceptionText());
        publishError(signInFailure<ResetPasswordError>(result.exception()));
        co_return;
    }
    // resetDone reaches the screen only while the view model is still live.
    if (!isDisposed())
        Q_EMIT resetDone();
}
