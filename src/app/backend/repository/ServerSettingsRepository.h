#pragma once

#include "backend/model/server/ServerSettingsResponse.h"
#include "core/Result.h"

#include <QCoroTask>

#include <memory>

// The broker and media servers of the account. Fetched once per run; the copy stored by an earlier
// run serves while the backend cannot be reached.
class ServerSettingsRepository {
public:
    virtual ~ServerSettingsRepository() = default;

    virtual QCoro::Task<Result<std::shared_ptr<const ServerSettingsResponse>>> getSettings() = 0;
};
