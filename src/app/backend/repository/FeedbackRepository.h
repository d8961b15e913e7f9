#pragma once

#include "backend/model/feedback/FeedbackRequest.h"
#include "core/Result.h"

#include <QCoroTask>

// The user's feedback to the product's support.
class FeedbackRepository {
public:
    virtual ~FeedbackRepository() = default;

    // Posts the feedback as the signed-in user; the backend's answer carries nothing.
    virtual QCoro::Task<Result<void>> sendFeedback(FeedbackRequest request) = 0;
};
