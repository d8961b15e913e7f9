/*
 * Keeps the signed-in user in the preference store under three keys and wipes local data at
 * sign-out. Each method puts its steps in a coroutine lambda and hands it to executeSafeAsync,
 * which produces the Result the interface returns. putUser writes both tokens before the whole
 * record, and clearCache carries the push token across the store's clear and then sets the
 * onboarding flag.
 */
#include "backend/repository/StorageRepositoryImpl.h"

#include "backend/storage/PreferenceKeys.h"
#include "backend/storage/PreferenceStore.h"
#include "core/ExecuteSafeAsync.h"

StorageRepositoryImpl::StorageRepositoryImpl(std::shared_ptr<PreferenceStore> preferences)
    : m_preferences(std::move(preferences))
{ }

QCoro::Task<Result<std::optional<UserResponse>>> StorageRepositoryImpl::getUser()
{
    auto read = [this]() -> QCoro::Task<std::optional<UserResponse>> {
        // A missing user key gives an empty optional and a successful Result; only a text that
        // UserResponse::fromJson rejects ends in failure.
        const std::optional<QString> text = co_await m_preferences->getString(PreferenceKeys::user);
        if (!text)
            co_return std::nullopt;
        co_return UserResponse::fromJson(*text);
    };
    co_return co_await executeSafeAsync<std::optional<UserResponse>>(std::move(read));
}

QCoro::Task<Result<void>> StorageRepositoryImpl::putUser(UserResponse user)
{
    // The user is moved into the lambda, so the three suspending writes read a value owned by the
    // coroutine, not the caller's argument.
    auto write = [this, user = std::move(user)]() -> QCoro::Task<void> {
        co_await m_preferences->setString(PreferenceKeys::accessToken, user.token.accessToken);
        co_await m_preferences->setString(PreferenceKeys::refreshToken, user.token.refreshToken);
        co_await m_preferences->setString(PreferenceKeys::user, QString::fromUtf8(user.toJson()));
    };
    co_return co_await executeSafeAsync<void>(std::move(write));
}

QCoro::Task<Result<void>> StorageRepositoryImpl::clearCache()
{
    auto clear = [this]() -> QCoro::Task<void> {
        // The push token belongs to the installation, not to the session.
        const std::optional<QString> fcmToken = co_await m_preferences->getString(PreferenceKeys::fcmToken);
        co_await m_preferences->clear();
        // Only a token that existed is written back; with none, the key stays absent.
        if (fcmToken)
            co_await m_preferences->setString(PreferenceKeys::fcmToken, *fcmToken);
        // A signed-out installation goes to the sign-in choice, not through onboarding again.
        co_await m_preferences->setBool(PreferenceKeys::hasFinishedOnboarding, true);
    };
    co_return co_await executeSafeAsync<void>(std::move(clear));
}
