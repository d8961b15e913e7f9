/*
 * Stores the push token in preferences and, when an access token is stored, sends it to the
 * backend with the user's authorization headers. Both calls run inside executeSafeAsync, so read,
 * header or request failures end as a failed Result.
 */
#include "backend/repository/NotificationsRepositoryImpl.h"

#include "backend/http/AuthHeaders.h"
#include "backend/http/Endpoints.h"
#include "backend/http/PerformRequest.h"
#include "backend/model/notifications/UpdateFcmTokenRequest.h"
#include "backend/storage/DetachedPreferenceWrites.h"
#include "backend/storage/PreferenceKeys.h"
#include "backend/storage/PreferenceStore.h"
#include "core/ExecuteSafeAsync.h"

NotificationsRepositoryImpl::NotificationsRepositoryImpl(
    std::shared_ptr<HttpClient> client, std::shared_ptr<PreferenceStore> preferences)
    : m_client(std::move(client))
    , m_preferences(std::move(preferences))
{ }

QCoro::Task<Result<void>> NotificationsRepositoryImpl::setFirstToken(QString token)
{
    auto block = [this, token = std::move(token)]() -> QCoro::Task<void> {
        const std::optional<QString> stored = co_await m_preferences->getString(PreferenceKeys::fcmToken);
        // A missing stored value differs from every token, so the first token is always written;
        // the same token again writes nothing.
        if (stored != token)
            DetachedPreferenceWrites::setString(m_preferences, PreferenceKeys::fcmToken, token);
    };
    co_return co_await executeSafeAsync<void>(std::move(block));
}

QCoro::Task<Result<void>> NotificationsRepositoryImpl::updateFCMToken(QString token)
{
    auto block = [this, token = std::move(token)]() -> QCoro::Task<void> {
        // Kept even without a session: the next sign-in hands it over.
        DetachedPreferenceWrites::setString(m_preferences, PreferenceKeys::fcmToken, token);
        // The stored access token stands for a signed-in user; without it the call succeeds,
        // having only stored the token.
        if (!co_await m_preferences->containsKey(PreferenceKeys::accessToken))
            co_return;
        UpdateFcmTokenRequest body;
        body.fcmToken = token;
        ApiRequest request;
        request.request = Endpoints::updateFcmToken;
        request.body = body.toJson();
        // Read after the check, so signed-out calls never ask for headers.
        request.options = co_await withAuthorizationHeaders(*m_preferences);
        co_await performRequest(*m_client, std::move(request));
    };
    co_return co_await executeSafeAsync<void>(std::move(block));
}
