#pragma once

#include "backend/repository/AppLogParts.h"
#include "core/Result.h"

#include <QCoroTask>
#include <QString>

// The diagnostic log: build information, the stored preferences without their credentials, and
// the log history. Support receives it with feedback; the log viewer shows it.
class AppLogRepository {
public:
    virtual ~AppLogRepository() = default;
    virtual QCoro::Task<Result<QString>> generateAppLogs() = 0;
    // The same log in its pieces, for a sender that has to fit it into a size.
    virtual QCoro::Task<Result<AppLogParts>> generateAppLogParts() = 0;
};
