/*
 * Subscribes and unsubscribes this installation's push token for one subject through the backend.
 * Both methods build an ApiRequest, add authorization headers read from the preference store, and
 * send it with performRequest, all inside a lambda that executeSafeAsync turns into a Result.
 * subscribe first reads the stored push token and sends it with the subject id in a JSON body;
 * unsubscribe puts only the subject id in the URL path.
 */
#include "backend/repository/SubjectNotificationsRepositoryImpl.h"

#include "backend/http/AuthHeaders.h"
#include "backend/http/Endpoints.h"
#include "backend/http/PerformRequest.h"
#include "backend/model/notifications/SubscribeNotificationsRequest.h"
#include "backend/storage/PreferenceKeys.h"
#include "backend/storage/PreferenceStore.h"
#include "core/ExecuteSafeAsync.h"

SubjectNotificationsRepositoryImpl::SubjectNotificationsRepositoryImpl(
    std::shared_ptr<HttpClient> client, std::shared_ptr<PreferenceStore> preferences)
    : m_client(std::move(client))
    , m_preferences(std::move(preferences))
{ }

QCoro::Task<Result<void>> SubjectNotificationsRepositoryImpl::subscribe(QString subjectId)
{
    auto block = [this, subjectId = std::move(subjectId)]() -> QCoro::Task<void> {
        const std::optional<QString> token = co_await m_preferences->getString(PreferenceKeys::fcmToken);
        // The early return is not an error: the lambda finishes normally, exactly as it does after
        // a sent request.
        if (!token)
            co_return;
        SubscribeNotificationsRequest body;
        body.fcmToken = *token;
        body.subjectUUID = subjectId;
        ApiRequest request;
        request.request = Endpoints::subjectSubscribe;
        request.body = body.toJson();
        request.options = co_await withAuthorizationHeaders(*m_preferences);
        co_await performRequest(*m_client, std::move(request));
    };
    co_return co_await executeSafeAsync<void>(std::move(block));
}

QCoro::Task<Result<void>> SubjectNotificationsRepositoryImpl::unsubscribe(QString subjectId)
{
    auto block = [this, subjectId = std::move(subjectId)]() -> QCoro::Task<void> {
        ApiRequest request;
        request.request = Endpoints::subjectUnsubscribe;
        // No push token is read here, so an unsubscribe request goes out even when none is stored.
        request.pathParameters = QMap<QString, QString> { { QStringLiteral("subjectId"), subjectId } };
        request.options = co_await withAuthorizationHeaders(*m_preferences);
        co_await performRequest(*m_client, std::move(request));
    };
    co_return co_await executeSafeAsync<void>(std::move(block));
}
