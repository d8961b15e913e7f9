#pragma once

#include "core/Result.h"

#include <QCoroTask>
#include <QString>

// This installation's push token, and the backend's copy of it.
class NotificationsRepository {
public:
    virtual ~NotificationsRepository() = default;

    // Keeps the token when it differs from the stored one.
    virtual QCoro::Task<Result<void>> setFirstToken(QString token) = 0;
    // Keeps the token and, while a user is signed in, hands it to the backend.
    virtual QCoro::Task<Result<void>> updateFCMToken(QString token) = 0;
};
