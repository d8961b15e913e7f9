#pragma once

#include "backend/model/feedback/FeedbackRequest.h"
#include "backend/model/feedback/SendFeedbackInput.h"
#include "backend/repository/AppLogParts.h"
#include "core/Result.h"

#include <QCoroTask>
#include <QStringList>

#include <memory>

class AppLogRepository;
class FeedbackRepository;
class PreferenceStore;

// Sends the helpdesk form with the diagnostic log, as one guarded operation: the log (a failure to
// make it ends the send), every credential the station holds blanked out of it, the log cut to
// FeedbackLog::maxBytes, then the request.
class SendFeedbackUseCase {
public:
    static inline const QString category = QStringLiteral("feedback");

    SendFeedbackUseCase(std::shared_ptr<AppLogRepository> appLogs, std::shared_ptr<FeedbackRepository> feedback,
        std::shared_ptr<PreferenceStore> preferences);

    QCoro::Task<Result<void>> execute(SendFeedbackInput input);

    // The credentials the station holds now: the stored access, refresh and push tokens, the broker
    // and TURN passwords of the stored server settings, the API key and the default broker password.
    QCoro::Task<QStringList> heldCredentials();
    // The request for the input and the log: picture and log in Base64, the log blanked and cut.
    static FeedbackRequest buildRequest(
        const SendFeedbackInput& input, const AppLogParts& log, const QStringList& credentials);

private:
    std::shared_ptr<AppLogRepository> m_appLogs;
    std::shared_ptr<FeedbackRepository> m_feedback;
    std::shared_ptr<PreferenceStore> m_preferences;
};
