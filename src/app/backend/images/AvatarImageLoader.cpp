/*
 * Loads a subject's picture from the cache first, otherwise through an authorized download-image
 * call that asks for raw bytes. A success is cached under the subject's avatar URL. A failure is
 * logged and answered with nothing.
 */
#include "backend/images/AvatarImageLoader.h"

#include "backend/http/ApiRequest.h"
#include "backend/http/AuthHeaders.h"
#include "backend/http/Endpoints.h"
#include "backend/http/HttpClient.h"
#include "backend/http/PerformRequest.h"
#include "backend/images/NetworkImageCache.h"
#include "backend/model/subject/CustomAvatarUrl.h"
#include "logging/Logger.h"

AvatarImageLoader::AvatarImageLoader(std::shared_ptr<HttpClient> client, std::shared_ptr<PreferenceStore> preferences,
    std::shared_ptr<NetworkImageCache> cache)
    : m_client(std::move(client))
    , m_preferences(std::move(preferences))
    , m_cache(std::move(cache))
{
}

QCoro::Task<std::optional<QByteArray>> AvatarImageLoader::load(QString subjectId)
{
    const QString url = getCustomAvatarUrl(subjectId);
    // The cache key is the avatar URL, not the subject id, so evicting that URL forces the next
    // load to download.
    if (std::optional<QByteArray> cached = m_cache->find(url))
        co_return cached;
    ApiRequest request;
    request.request = Endpoints::downloadImage;
    request.pathParameters = QMap<QString, QString> { { QStringLiteral("subjectId"), subjectId } };
    request.options = co_await withAuthorizationHeaders(*m_preferences);
    HttpCall call = callFor(request);
    // Marks the answer as binary, which the logging interceptor shows as a byte count instead of
    // text.
    call.responseType = QStringLiteral("bytes");
    const HttpOutcome outcome = co_await m_client->fetch(std::move(call));
    if (!outcome.isSuccess()) {
        Logger::warning(LogType::http,
            QStringLiteral("Picture of subject ") + subjectId + QStringLiteral(" not loaded: ") + outcome.failure->toString());
        co_return std::nullopt;
    }
    m_cache->insert(url, outcome.response->body);
    co_return outcome.response->body;
}
