/*
 * Backs the change-password form. Each field edit stores its text or visibility and emits
 * formChanged. The new and repeated passwords are checked by FormValidator rules as they change
 * and again on submit. changePassword sends the current and new passwords through the user
 * repository, emitting done on success or publishing an error.
 */
#include "features/settings/ChangePasswordViewModel.h"

#include "backend/http/exceptions/ChangePasswordException.h"
#include "backend/repository/UserRepository.h"
#include "core/ServiceRegistry.h"
#include "core/exceptions/NoInternetException.h"
#include "l10n/AppLocalizations.h"
#include "logging/Logger.h"
#include "ui/forms/FormValidator.h"

ChangePasswordViewModel::ChangePasswordViewModel(QObject* parent)
    : ChangePasswordViewModel(ServiceRegistry::instance().getShared<UserRepository>(), parent)
{ }

ChangePasswordViewModel::ChangePasswordViewModel(std::shared_ptr<UserRepository> users, QObject* parent)
    : BaseViewModel(parent)
    , m_users(std::move(users))
{ }

QString ChangePasswordViewModel::errorText(AuthError error) const
{
    // Errors are turned into text in the language of the localizations found for this object.
    return authErrorText(error, *AppLocalizations::of(this));
}

QString ChangePasswordViewModel::newPasswordErrorText() const
{
    return errorText(m_newPassword.error);
}

QString ChangePasswordViewModel::repeatPasswordErrorText() const
{
    return errorText(m_repeatPassword.error);
}

void ChangePasswordViewModel::currentPasswordChanged(const QString& text)
{
    // The current password has no local rule; only the backend judges it.
    m_currentPassword = text;
    Q_EMIT formChanged();
}

void ChangePasswordViewModel::currentPasswordObscuredChanged(bool obscured)
{
    m_currentPasswordObscured = obscured;
    Q_EMIT formChanged();
}

void ChangePasswordViewModel::newPasswordChanged(const QString& text)
{
    m_newPassword.change(text, &FormValidator::passwordValidationError);
    Q_EMIT formChanged();
}

void ChangePasswordViewModel::newPasswordObscuredChanged(bool obscured)
{
    m_newPasswordObscured = obscured;
    Q_EMIT formChanged();
}

void ChangePasswordViewModel::repeatPasswordChanged(const QString& text)
{
    m_repeatPassword.change(text, repeatRule());
    Q_EMIT formChanged();
}

void ChangePasswordViewModel::repeatPasswordObscuredChanged(bool obscured)
{
    m_repeatPasswordObscured = obscured;
    Q_EMIT formChanged();
}

FormField::Rule ChangePasswordViewModel::repeatRule() const
{
    // The new password is captured by value when the rule is built, so each check compares with
    // the new password as it is at that moment.
    return [password = m_newPassword.text](const QString& repeated, bool allowEmpty) {
        return FormValidator::repeatPasswordValidationError(password, repeated, allowEmpty);
    };
}

void ChangePasswordViewModel::changePassword()
{
    if (isDisposed())
        return;
    // Both fields are validated before either result is checked, so both show their errors at
    // once; the loading check comes after, so errors still appear while a change is running.
    const bool newValid = m_newPassword.validateForSubmit(&FormValidator::passwordValidationError);
    const bool repeatValid = m_repeatPassword.validateForSubmit(repeatRule());
    Q_EMIT formChanged();
    if (!newValid || !repeatValid || loading())
        return;
    // The texts are copied into the task, so edits during the request do not change what is sent.
    run([this, current = m_currentPassword, next = m_newPassword.text]() -> QCoro::Task<void> {
        const Result<void> changed = co_await m_users->changePassword(current, next);
        if (changed.isSuccess()) {
            // done is emitted only while the object is alive.
            if (!isDisposed())
                Q_EMIT done();
            co_return;
        }
        Logger::error(LogType::flow, QStringLiteral("Change password failed: ") + changed.exceptionText());
        // Without a connection the user is told so; any other refusal means the current password.
        if (dynamic_cast<const NoInternetException*>(changed.exception().get()))
            publishError(changed.exception());
        else
            publishError(std::make_shared<ChangePasswordException>(std::nullopt, changed.exceptionText()));
    });
}
