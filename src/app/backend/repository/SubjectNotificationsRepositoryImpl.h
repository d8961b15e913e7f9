/*
 * Declares the SubjectNotificationsRepository backed by an HTTP client and the preference store,
 * which supplies both the push token and the authorization headers.
 */
#pragma once

#include "backend/repository/SubjectNotificationsRepository.h"

#include <memory>

class HttpClient;
class PreferenceStore;

class SubjectNotificationsRepositoryImpl : public SubjectNotificationsRepository {
public:
    SubjectNotificationsRepositoryImpl(
        std::shared_ptr<HttpClient> client, std::shared_ptr<PreferenceStore> preferences);

    QCoro::Task<Result<void>> subscribe(QString subjectId) override;
    QCoro::Task<Result<void>> unsubscribe(QString subjectId) override;

private:
    std::shared_ptr<HttpClient> m_client;
    std::shared_ptr<PreferenceStore> m_preferences;
};
