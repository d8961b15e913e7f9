/*
 * Declares the feedback repository, which sends feedback through the shared HTTP client and signs
 * each request with the credentials in the preference store.
 */
#pragma once

#include "backend/repository/FeedbackRepository.h"

#include <memory>

class HttpClient;
class PreferenceStore;

class FeedbackRepositoryImpl : public FeedbackRepository {
public:
    FeedbackRepositoryImpl(std::shared_ptr<HttpClient> client, std::shared_ptr<PreferenceStore> preferences);

    QCoro::Task<Result<void>> sendFeedback(FeedbackRequest request) override;

private:
    std::shared_ptr<HttpClient> m_client;
    std::shared_ptr<PreferenceStore> m_preferences;
};
