/*
 * Holds the newsletter choice for the e-mail verification dialog and sends the verification
 * request with it through the user repository. A success emits done; a failure is logged and
 * published.
 */
#include "features/settings/EmailVerificationViewModel.h"

#include "backend/repository/UserRepository.h"
#include "core/ServiceRegistry.h"
#include "logging/Logger.h"

EmailVerificationViewModel::EmailVerificationViewModel(QObject* parent)
    : EmailVerificationViewModel(ServiceRegistry::instance().getShared<UserRepository>(), parent)
{ }

EmailVerificationViewModel::EmailVerificationViewModel(std::shared_ptr<UserRepository> users, QObject* parent)
    : BaseViewModel(parent)
    , m_users(std::move(users))
{ }

void EmailVerificationViewModel::setNewsletter(bool newsletter)
{
    // Emits only on a real change, so writing the same value again notifies nobody.
    if (m_newsletter == newsletter)
        return;
    m_newsletter = newsletter;
    Q_EMIT newsletterChanged();
}

void EmailVerificationViewModel::verifyEmail()
{
    if (isDisposed() || loading())
        return;
    // The choice is captured at the press, so changing it while the request runs does not alter
    // what is sent.
    run([this, newsletter = m_newsletter]() -> QCoro::Task<void> {
        const Result<void> sent = co_await m_users->sendVerification(newsletter);
        if (sent.isSuccess()) {
            // done is not emitted for a view model that was disposed while the request was
            // waiting.
            if (!isDisposed())
                Q_EMIT done();
            co_return;
        }
        Logger::error(LogType::flow, QStringLiteral("Unable to verify email: ") + sent.exceptionText());
        publishError(sent.exception());
    });
}
