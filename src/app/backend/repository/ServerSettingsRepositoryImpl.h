#pragma once

#include "backend/repository/ServerSettingsRepository.h"

class HttpClient;
class PreferenceStore;

class ServerSettingsRepositoryImpl : public ServerSettingsRepository {
public:
    ServerSettingsRepositoryImpl(std::shared_ptr<HttpClient> client, std::shared_ptr<PreferenceStore> preferences);

    QCoro::Task<Result<std::shared_ptr<const ServerSettingsResponse>>> getSettings() override;

private:
    QCoro::Task<std::shared_ptr<const ServerSettingsResponse>> fetch();
    QCoro::Task<std::shared_ptr<const ServerSettingsResponse>> stored();

    std::shared_ptr<HttpClient> m_client;
    std::shared_ptr<PreferenceStore> m_preferences;
    // Held for the whole run, across sign-outs too: one instance, so every broker session compares
    // against the same settings.
    std::shared_ptr<const ServerSettingsResponse> m_settings;
};
