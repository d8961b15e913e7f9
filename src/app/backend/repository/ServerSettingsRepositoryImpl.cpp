/*
 * Serves the account's server settings from memory, else from the backend, else from the copy
 * stored by an earlier successful fetch. A successful fetch fills the memory cache and rewrites
 * the stored copy. A copy read from preferences is not kept in memory, so the next call tries the
 * backend again. Failures reach callers as a failed Result through executeSafeAsync.
 */
#include "backend/repository/ServerSettingsRepositoryImpl.h"

#include "backend/http/AuthHeaders.h"
#include "backend/http/Endpoints.h"
#include "backend/http/PerformRequest.h"
#include "backend/model/JsonFields.h"
#include "backend/storage/DetachedPreferenceWrites.h"
#include "backend/storage/PreferenceKeys.h"
#include "backend/storage/PreferenceStore.h"
#include "core/ExecuteSafeAsync.h"
#include "logging/Logger.h"

#include <utility>

ServerSettingsRepositoryImpl::ServerSettingsRepositoryImpl(
    std::shared_ptr<HttpClient> client, std::shared_ptr<PreferenceStore> preferences)
    : m_client(std::move(client))
    , m_preferences(std::move(preferences))
{ }

QCoro::Task<Result<std::shared_ptr<const ServerSettingsResponse>>> ServerSettingsRepositoryImpl::getSettings()
{
    auto block = [this]() -> QCoro::Task<std::shared_ptr<const ServerSettingsResponse>> {
        if (m_settings)
            // Through a const view: QCoro's co_return moves from a non-const lvalue, which would empty
            // the cache.
            co_return std::as_const(m_settings);
        ExceptionPtr fetchFailure;
        try {
            // Any exception other than AppException passes straight out to executeSafeAsync
            // without trying the stored copy.
            co_return co_await fetch();
        } catch (const AppException& failure) {
            // Only the backend's and the network's failures fall back to the stored copy.
            Logger::warning(LogType::http, QStringLiteral("Server settings from the stored copy: ") + failure.text());
            // Cloned so it can be raised again after the catch block ends.
            fetchFailure = failure.clone();
        }
        std::shared_ptr<const ServerSettingsResponse> copy;
        try {
            copy = co_await stored();
        } catch (const std::exception& error) {
            // Without a usable copy the reason the backend gave is the one worth showing.
            Logger::error(
                LogType::http, QStringLiteral("No stored server settings: ") + QString::fromUtf8(error.what()));
            fetchFailure->raise();
        }
        co_return copy;
    };
    co_return co_await executeSafeAsync<std::shared_ptr<const ServerSettingsResponse>>(std::move(block));
}

QCoro::Task<std::shared_ptr<const ServerSettingsResponse>> ServerSettingsRepositoryImpl::fetch()
{
    ApiRequest request;
    request.request = Endpoints::getSettings;
    request.options = withXApiKey();
    const nlohmann::ordered_json data = co_await performRequest(*m_client, std::move(request));
    auto settings = std::make_shared<const ServerSettingsResponse>(
        data.is_null() ? ServerSettingsResponse {} : ServerSettingsResponse::fromMap(data));
    // Set before the write, so later calls get this object without reading preferences.
    m_settings = settings;
    DetachedPreferenceWrites::setString(m_preferences, PreferenceKeys::serverSettings,
        data.is_null() ? QString() : QString::fromStdString(data.dump()));
    co_return settings;
}

QCoro::Task<std::shared_ptr<const ServerSettingsResponse>> ServerSettingsRepositoryImpl::stored()
{
    const std::optional<QString> text = co_await m_preferences->getString(PreferenceKeys::serverSettings);
    // Missing and empty texts both count as no copy; a text that fails to parse or convert throws
    // as well.
    if (!text || text->isEmpty())
        throw AppException(QStringLiteral("No server settings are stored"));
    co_return std::make_shared<const ServerSettingsResponse>(
        ServerSettingsResponse::fromMap(JsonFields::parse(*text, "ServerSettingsResponse")));
}
