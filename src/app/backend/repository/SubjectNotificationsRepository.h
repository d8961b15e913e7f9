#pragma once

#include "core/Result.h"

#include <QCoroTask>
#include <QString>

// This installation's push subscriptions to one subject's notifications.
class SubjectNotificationsRepository {
public:
    virtual ~SubjectNotificationsRepository() = default;

    // Nothing is sent while no push token is stored.
    virtual QCoro::Task<Result<void>> subscribe(QString subjectId) = 0;
    virtual QCoro::Task<Result<void>> unsubscribe(QString subjectId) = 0;
};
