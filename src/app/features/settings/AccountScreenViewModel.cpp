/*
 * Holds the signed-in user for the account page: first from local storage in start, later from the
 * backend on reload, on newsletter changes and on group-change pushes. setUser publishes each
 * value through userChanged. Two flags coalesce reloads so that only one runs at a time. Deleting
 * the account asks the backend first and, once it confirms, leaves the group, clears local data
 * and emits logout.
 */
#include "features/settings/AccountScreenViewModel.h"

#include "backend/push/NotificationsService.h"
#include "backend/repository/StorageRepository.h"
#include "backend/repository/UserRepository.h"
#include "backend/usecase/CleanDataUseCase.h"
#include "core/ServiceRegistry.h"
#include "discovery/DeviceDiscoverer.h"
#include "logging/Logger.h"
#include "logging/helper/Logger.h"

AccountScreenViewModel::Services AccountScreenViewModel::Services::fromRegistry()
{
    auto& registry = ServiceRegistry::instance();
    return { registry.getShared<StorageRepository>(), registry.getShared<UserRepository>(),
        registry.getShared<CleanDataUseCase>(), registry.getShared<DeviceDiscoverer>(),
        registry.getShared<NotificationsService>() };
}

AccountScreenViewModel::AccountScreenViewModel(QObject* parent)
    : AccountScreenViewModel(Services::fromRegistry(), parent)
{ }

AccountScreenViewModel::AccountScreenViewModel(Services services, QObject* parent)
    : BaseViewModel(parent)
    , m_services(std::move(services))
{ }

void AccountScreenViewModel::start()
{
    // Only the first call does anything; later calls, and any call after disposal, return at once.
    if (m_started || isDisposed())
        return;
    m_started = true;
    runWithoutLoading([this]() -> QCoro::Task<void> {
        const auto stored = co_await m_services.storage->getUser();
        // A read that succeeds but holds no user leaves the user unset; a failed read is only
        // logged.
        if (stored.isSuccess() && *stored.value())
            setUser(**stored.value());
        else if (!stored.isSuccess())
            Logger::error(LogType::flow, QStringLiteral("Unable to read the user: ") + stored.exceptionText());
    });
    // Group-change pushes are followed only from start on.
    listen(m_services.notifications.get(), &NotificationsService::fcmMessage, this,
        [this](const FcmMessage& message) { onFcmMessage(message); });
}

void AccountScreenViewModel::onFcmMessage(const FcmMessage& message)
{
    if (message.kind == FcmMessage::Kind::GroupChanged)
        reload();
}

void AccountScreenViewModel::reload()
{
    if (isDisposed())
        return;
    // Example: two reloads asked during a run both set m_reloadAgain, and the loop makes just one
    // more request after the current one.
    if (m_reloading) {
        m_reloadAgain = true;
        return;
    }
    m_reloading = true;
    runWithoutLoading([this]() -> QCoro::Task<void> {
        do {
            // The flag is cleared before each request, so a reload asked while that request is out
            // causes another pass.
            m_reloadAgain = false;
            const Result<UserResponse> user = co_await m_services.users->getUser(true);
            if (user.isSuccess())
                setUser(*user.value());
            else
                Logger::error(LogType::flow, QStringLiteral("Unable to reload the user: ") + user.exceptionText());
        } while (m_reloadAgain && !isDisposed());
        m_reloading = false;
    });
}

void AccountScreenViewModel::updateNewsletter(bool allowed)
{
    if (isDisposed())
        return;
    if (loading()) {
        // The switch moved by itself: put it back to what the account says.
        Q_EMIT userChanged();
        return;
    }
    // On success the user is fetched again so the switch reflects what the backend stored; a
    // failure of either request is handled once below.
    run([this, allowed]() -> QCoro::Task<void> {
        Result<void> changed = co_await m_services.users->updateNewsletterContent(allowed);
        ExceptionPtr failure = changed.isSuccess() ? nullptr : changed.exception();
        if (!failure) {
            const Result<UserResponse> user = co_await m_services.users->getUser(true);
            if (user.isSuccess())
                setUser(*user.value());
            else
                failure = user.exception();
        }
        if (failure) {
            helper::Logger::error(LogType::flow, QStringLiteral("Update newsletter failed: ") + failure->text());
            // The switch broke its binding when clicked; this puts it back to the account's value.
            Q_EMIT userChanged();
            publishError(failure);
        }
    });
}

void AccountScreenViewModel::deleteAccount()
{
    if (isDisposed() || loading())
        return;
    run([this]() -> QCoro::Task<void> {
        // The group id is asked for before the deletion; if that fails, only the unsubscribing is
        // skipped.
        const Result<QString> group = co_await m_services.users->getGroupId();
        const Result<void> deleted = co_await m_services.users->deleteAccount();
        if (!deleted.isSuccess()) {
            helper::Logger::error(LogType::flow, QStringLiteral("Delete account failed: ") + deleted.exceptionText());
            publishError(deleted.exception());
            co_return;
        }
        // As at sign-out: off the group's broker topics and the account's push topics (best effort:
        // the account is gone already), then everything local.
        co_await m_services.discoverer->disconnectFromGroup();
        if (group.isSuccess()) {
            const Result<void> left = co_await m_services.users->unsubscribeFromTopics(*group.value());
            if (!left.isSuccess())
                Logger::error(
                    LogType::firebase, QStringLiteral("Unsubscribe from topics failed: ") + left.exceptionText());
        }
        // A failed clean-up is published, but logout still follows.
        const Result<void> cleaned = co_await m_services.cleanData->execute();
        if (!cleaned.isSuccess()) {
            Logger::error(LogType::flow, QStringLiteral("Clean data failed: ") + cleaned.exceptionText());
            publishError(cleaned.exception());
        }
        if (!isDisposed())
            Q_EMIT logout();
    });
}

// Ignored after disposal; an empty value clears the user, and every property then reads false or
// empty.
void AccountScreenViewModel::setUser(std::optional<UserResponse> user)
{
    if (isDisposed())
        return;
    m_user = std::move(user);
    Q_EMIT userChanged();
}
