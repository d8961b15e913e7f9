#include "features/onboarding/OnboardingViewmodel.h"

#include "backend/repository/UserRepository.h"
#include "core/Required.h"
#include "core/ServiceRegistry.h"
#include "logging/Logger.h"

namespace {

// Holds the repository itself, so the write ends even when the screen and its view model are gone.
QCoro::Task<void> storeOnboardingFinished(std::shared_ptr<UserRepository> users)
{
    const Result<void> stored = co_await users->setHasFinishedOnboarding();
    if (!stored.isSuccess())
        Logger::error(LogType::flow, QStringLiteral("Storing finished onboarding failed: ") + stored.exceptionText());
}

} // namespace

OnboardingViewmodel::OnboardingViewmodel(QObject* parent)
    : OnboardingViewmodel(ServiceRegistry::instance().getShared<UserRepository>(), parent)
{ }

OnboardingViewmodel::OnboardingViewmodel(std::shared_ptr<UserRepository> users, QObject* parent)
    : BaseViewModel(parent)
    , m_users(required(std::move(users), "OnboardingViewmodel", "the user repository"))
{ }

void OnboardingViewmodel::setCurrentPage(int page)
{
    if (page < 0 || page >= pages || page == m_currentPage)
        return;
    m_currentPage = page;
    Q_EMIT currentPageChanged();
}

void OnboardingViewmodel::nextPage()
{
    setCurrentPage(m_currentPage + 1);
}

void OnboardingViewmodel::previousPage()
{
    setCurrentPage(m_currentPage - 1);
}

void OnboardingViewmodel::finishTutorial()
{
    if (m_finished)
        return;
    m_finished = true;
    // Not awaited: the sign-in choice needs nothing from it, and a station closed in the same
    // instant at worst shows the introduction once more.
    storeOnboardingFinished(m_users);
    Q_EMIT navigateEvent(QStringLiteral("/auth"));
}
