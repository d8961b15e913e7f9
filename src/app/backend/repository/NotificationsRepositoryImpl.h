/*
 * Declares the push-token repository, which keeps the token in the preference store and reaches
 * the backend through the shared HTTP client.
 */
#pragma once

#include "backend/repository/NotificationsRepository.h"

#include <memory>

class HttpClient;
class PreferenceStore;

class NotificationsRepositoryImpl : public NotificationsRepository {
public:
    NotificationsRepositoryImpl(std::shared_ptr<HttpClient> client, std::shared_ptr<PreferenceStore> preferences);

    QCoro::Task<Result<void>> setFirstToken(QString token) override;
    QCoro::Task<Result<void>> updateFCMToken(QString token) override;

private:
    std::shared_ptr<HttpClient> m_client;
    std::shared_ptr<PreferenceStore> m_preferences;
};
