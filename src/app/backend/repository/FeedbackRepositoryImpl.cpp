/*
 * Sends the user's feedback to the backend as one authorized request and discards the answer.
 */
#include "backend/repository/FeedbackRepositoryImpl.h"

#include "backend/http/AuthHeaders.h"
#include "backend/http/Endpoints.h"
#include "backend/http/PerformRequest.h"
#include "backend/storage/PreferenceStore.h"
#include "core/ExecuteSafeAsync.h"

FeedbackRepositoryImpl::FeedbackRepositoryImpl(
    std::shared_ptr<HttpClient> client, std::shared_ptr<PreferenceStore> preferences)
    : m_client(std::move(client))
    , m_preferences(std::move(preferences))
{ }

QCoro::Task<Result<void>> FeedbackRepositoryImpl::sendFeedback(FeedbackRequest request)
{
    auto block = [this, request = std::move(request)]() -> QCoro::Task<void> {
        ApiRequest call;
        call.request = Endpoints::sendFeedback;
        call.body = request.toJson();
        // The headers are awaited inside the block, so a failure to read the stored credentials
        // also comes back as a failed Result rather than a throw.
        call.options = co_await withAuthorizationHeaders(*m_preferences);
        co_await performRequest(*m_client, std::move(call));
    };
    co_return co_await executeSafeAsync<void>(std::move(block));
}
