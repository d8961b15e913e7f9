/*
 * Declares the StorageRepository backed by the preference store, which it holds through a
 * shared_ptr and which all three methods use.
 */
#pragma once

#include "backend/repository/StorageRepository.h"

#include <memory>

class PreferenceStore;

class StorageRepositoryImpl : public StorageRepository {
public:
    explicit StorageRepositoryImpl(std::shared_ptr<PreferenceStore> preferences);

    QCoro::Task<Result<std::optional<UserResponse>>> getUser() override;
    QCoro::Task<Result<void>> putUser(UserResponse user) override;
    QCoro::Task<Result<void>> clearCache() override;

private:
    std::shared_ptr<PreferenceStore> m_preferences;
};
