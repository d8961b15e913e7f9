#pragma once

#include "backend/model/user/UserResponse.h"
#include "core/Result.h"

#include <QCoroTask>

#include <optional>

// The signed-in user in the preference store, and forgetting everything local at sign-out.
class StorageRepository {
public:
    virtual ~StorageRepository() = default;

    // The stored user, or nothing when none is stored; a stored text that does not decode fails.
    virtual QCoro::Task<Result<std::optional<UserResponse>>> getUser() = 0;
    // Stores the access token, the refresh token and the whole record, in this order.
    virtual QCoro::Task<Result<void>> putUser(UserResponse user) = 0;
    // Removes every key but the push token, and marks onboarding as finished.
    virtual QCoro::Task<Result<void>> clearCache() = 0;
};
