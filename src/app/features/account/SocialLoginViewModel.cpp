/*
 * Holds the parts shared by the login and registration forms. Field edits go through
 * FormField::change, and validateCredentials checks both fields for a submit. The Google sign-in
 * runs in two phases: the browser phase without loading, then the backend login through run. Every
 * successful path ends the same way: updateFcmToken, then signedIn, which sets the shared
 * SignInState flag and emits authEvent. onDispose cancels a pending browser sign-in.
 */
#include "features/account/SocialLoginViewModel.h"

#include "backend/repository/DeviceRepository.h"
#include "backend/repository/GoogleSignInHelper.h"
#include "backend/repository/NotificationsRepository.h"
#include "backend/repository/UserRepository.h"
#include "backend/storage/PreferenceKeys.h"
#include "backend/storage/PreferenceStore.h"
#include "backend/storage/SignInState.h"
#include "core/ExecuteSafeAsync.h"
#include "core/ServiceRegistry.h"
#include "core/exceptions/LoginError.h"
#include "features/account/SignInFailure.h"
#include "l10n/AppLocalizations.h"
#include "logging/Logger.h"
#include "ui/forms/FormValidator.h"

SocialLoginViewModel::SocialLoginViewModel(QObject* parent)
    : BaseViewModel(parent)
    , m_users(ServiceRegistry::instance().getShared<UserRepository>())
    , m_devices(ServiceRegistry::instance().getShared<DeviceRepository>())
    , m_preferences(ServiceRegistry::instance().getShared<PreferenceStore>())
    , m_notifications(ServiceRegistry::instance().getShared<NotificationsRepository>())
    , m_google(ServiceRegistry::instance().getShared<GoogleSignInHelper>())
    , m_signInState(ServiceRegistry::instance().getShared<SignInState>())
{ }

bool SocialLoginViewModel::googleAvailable() const
{
    return m_google->isAvailable();
}

QString SocialLoginViewModel::errorText(AuthError error) const
{
    return authErrorText(error, *AppLocalizations::of(this));
}

QString SocialLoginViewModel::emailErrorText() const
{
    return errorText(m_email.error);
}

QString SocialLoginViewModel::passwordErrorText() const
{
    return errorText(m_password.error);
}

void SocialLoginViewModel::emailChanged(const QString& text)
{
    // change stores the text and checks it with the given rule; all properties share formChanged,
    // so each edit makes the screen reread them all.
    m_email.change(text, &FormValidator::emailValidationError);
    Q_EMIT formChanged();
}

void SocialLoginViewModel::passwordChanged(const QString& text)
{
    m_password.change(text, &FormValidator::passwordValidationError);
    Q_EMIT formChanged();
}

void SocialLoginViewModel::passwordObscuredChanged(bool obscured)
{
    m_passwordObscured = obscured;
    Q_EMIT formChanged();
}

void SocialLoginViewModel::newsletterChanged(bool newsletter)
{
    m_newsletter = newsletter;
    Q_EMIT formChanged();
}

bool SocialLoginViewModel::validateCredentials()
{
    // Both are evaluated before they are combined, so a bad e-mail does not hide the password's
    // error.
    const bool emailValid = m_email.validateForSubmit(&FormValidator::emailValidationError);
    const bool passwordValid = m_password.validateForSubmit(&FormValidator::passwordValidationError);
    return emailValid && passwordValid;
}

void SocialLoginViewModel::googleLogin()
{
    // No loading while the user is in the browser; loading only starts with the backend phase
    // below.
    runWithoutLoading([this]() -> QCoro::Task<void> {
        auto askGoogle
            = [this]() -> QCoro::Task<std::optional<QString>> { co_return co_await m_google->signInForIdToken(); };
        const Result<std::optional<QString>> token
            = co_await executeSafeAsync<std::optional<QString>>(std::move(askGoogle));
        if (!token.isSuccess()) {
            Logger::error(LogType::flow, QStringLiteral("Google login failed: ") + token.exceptionText());
            publishError(signInFailure<LoginError>(token.exception()));
            co_return;
        }
        // Cancelled in the browser, or the screen went away meanwhile.
        if (!*token.value() || isDisposed())
            co_return;
        // The token is copied into the new task's capture because this outer task ends right after
        // starting it.
        run([this, idToken = **token.value()]() -> QCoro::Task<void> { co_await continueGoogleLogin(idToken); });
    });
}

QCoro::Task<void> SocialLoginViewModel::continueGoogleLogin(QString idToken)
{
    auto steps = [this, idToken]() -> QCoro::Task<void> {
        // valueOrThrow and rethrowIfFailure turn a failed step into an exception. executeSafeAsync
        // then gathers either step's failure into one Result. The device id comes first because
        // the Google login sends it.
        const QString deviceId = (co_await m_devices->getDeviceId()).valueOrThrow();
        (co_await m_users->googleLogin(deviceId, idToken)).rethrowIfFailure();
    };
    const Result<void> result = co_await executeSafeAsync<void>(std::move(steps));
    if (!result.isSuccess()) {
        Logger::error(LogType::flow, QStringLiteral("Google login failed: ") + result.exceptionText());
        publishError(signInFailure<LoginError>(result.exception()));
        co_return;
    }
    // The token is handed over before signedIn, so authEvent comes after the new account has the
    // push token, or after its failure was logged.
    co_await updateFcmToken();
    signedIn();
}

QCoro::Task<void> SocialLoginViewModel::updateFcmToken()
{
    auto update = [this]() -> QCoro::Task<void> {
        const std::optional<QString> token = co_await m_preferences->getString(PreferenceKeys::fcmToken);
        // With no stored token there is nothing to send, and the update counts as done.
        if (!token)
            co_return;
        (co_await m_notifications->updateFCMToken(*token)).rethrowIfFailure();
    };
    const Result<void> result = co_await executeSafeAsync<void>(std::move(update));
    // The failure is logged under the firebase type and not published, so the user sees no error
    // for it.
    if (!result.isSuccess())
        Logger::error(LogType::firebase, QStringLiteral("Update push token failed: ") + result.exceptionText());
}

void SocialLoginViewModel::signedIn()
{
    // The sign-in flag is set even after disposal, because the session exists; only the signal
    // needs a live object.
    m_signInState->setIsLoggedIn(true);
    if (!isDisposed())
        Q_EMIT authEvent();
}

void SocialLoginViewModel::onDispose()
{
    // The browser may still be open: its late answer must not sign anybody in.
    m_google->cancelSignIn();
}
