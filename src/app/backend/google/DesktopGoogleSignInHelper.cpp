/*
 * Runs at most one GoogleBrowserSignIn at a time. signInForIdToken creates it under m_owner, keeps
 * it in m_current and awaits its finished signal, then reads the result, schedules the attempt's
 * deletion and rethrows any stored failure. cancelSignIn ends the current one silently.
 */
#include "backend/google/DesktopGoogleSignInHelper.h"

#include "core/BuildVariant.h"
#include "l10n/AppLocalizations.h"
#include "logging/Logger.h"

#include <QTimer>
#include <qcorosignal.h>

DesktopGoogleSignInHelper::DesktopGoogleSignInHelper(Settings settings, QSslConfiguration ssl)
    : m_settings(std::move(settings))
    , m_ssl(std::move(ssl))
    , m_owner(std::make_unique<QObject>())
{ }

DesktopGoogleSignInHelper::~DesktopGoogleSignInHelper()
{
    cancelSignIn();
}

DesktopGoogleSignInHelper::Settings DesktopGoogleSignInHelper::settingsOf(const BuildVariant& variant)
{
    return Settings { variant.googleClientId, variant.googleClientSecret, QUrl(variant.googleAuthUrl),
        QUrl(variant.googleTokenUrl) };
}

QCoro::Task<std::optional<QString>> DesktopGoogleSignInHelper::signInForIdToken()
{
    cancelSignIn();
    if (!isAvailable()) {
        Logger::warning(LogType::flow, QStringLiteral("Google sign-in: no client id in this build"));
        co_return std::nullopt;
    }
    // What the browser shows once it has handed the answer back, in the station's language.
    const QString doneText = AppLocalizations::of()->browser_sign_in_done();
    QPointer<GoogleBrowserSignIn> attempt = new GoogleBrowserSignIn(m_settings, m_ssl, doneText, m_owner.get());
    m_current = attempt;
    Logger::debug(LogType::flow, QStringLiteral("Google sign-in: waiting for the browser"));
    // A false start, or an attempt that ended synchronously, has already emitted finished, so
    // waiting for the signal then would never resume.
    if (attempt->start() && !attempt->isFinished())
        co_await qCoro(attempt.data(), &GoogleBrowserSignIn::finished);
    // The QPointer is null once the attempt was deleted during the wait, as when m_owner goes with
    // the helper.
    if (!attempt)
        co_return std::nullopt;
    const std::optional<QString> idToken = attempt->idToken();
    const ExceptionPtr failure = attempt->failure();
    // A newer sign-in may already have replaced m_current, so this clears only this attempt's own
    // entry.
    if (m_current == attempt)
        m_current = nullptr;
    QTimer::singleShot(pageGraceMs, attempt.data(), &QObject::deleteLater);
    // Raised only after cleanup, so a failure reaches the caller as an exception while a silent
    // end returns nullopt.
    if (failure)
        failure->raise();
    co_return idToken;
}

void DesktopGoogleSignInHelper::cancelSignIn()
{
    if (m_current)
        m_current->cancel();
    m_current = nullptr;
}
