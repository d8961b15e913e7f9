/*
 * Declares the account repository that holds its collaborators (HTTP client, storage repository,
 * preference store, push messaging) by shared ownership and keeps the signed-in user in memory.
 * Every account operation is a coroutine returning a Result, so callers await it and check for
 * failure rather than catch. Sign-in and registration answers go through the private signIn, and
 * calls whose answer carries nothing go through send. broadcastTopics is static, so it can be used
 * without an instance.
 */
#pragma once

#include "backend/http/ApiRequest.h"
#include "backend/repository/UserRepository.h"

#include <memory>
#include <optional>

class HttpClient;
class PreferenceStore;
class PushMessaging;
class StorageRepository;

class UserRepositoryImpl : public UserRepository {
public:
    // Each collaborator is shared, so any other holder of the same client or store keeps it alive
    // alongside this repository.
    UserRepositoryImpl(std::shared_ptr<HttpClient> client, std::shared_ptr<StorageRepository> storage,
        std::shared_ptr<PreferenceStore> preferences, std::shared_ptr<PushMessaging> push);

    QCoro::Task<Result<UserResponse>> login(QString deviceId, QString email, QString password) override;
    QCoro::Task<Result<UserResponse>> registerUser(
        QString deviceId, QString email, QString password, bool newsletterAllowed) override;
    QCoro::Task<Result<UserResponse>> upgradeUserEmail(
        QString deviceId, QString email, QString password, bool newsletterAllowed) override;
    QCoro::Task<Result<UserResponse>> googleLogin(QString deviceId, QString idToken) override;
    QCoro::Task<Result<UserResponse>> appleLogin(QString deviceId, QString identityToken) override;
    QCoro::Task<Result<void>> updateUser(UserResponse user) override;

    QCoro::Task<Result<UserResponse>> getUser(bool force) override;
    QCoro::Task<Result<QString>> getGroupId() override;
    // Drops only the in-memory user and leaves stored data alone; CleanDataUseCase calls it right
    // after clearing the store, whether or not that clear succeeded.
    void forgetUser() override { m_user.reset(); }

    QCoro::Task<Result<void>> resetPassword(QString lang, QString email) override;
    QCoro::Task<Result<void>> changePassword(QString oldPassword, QString newPassword) override;
    QCoro::Task<Result<void>> updateNewsletterContent(bool allowed) override;
    QCoro::Task<Result<void>> sendVerification(bool newsletterAllowed) override;
    QCoro::Task<Result<void>> deleteAccount() override;
    QCoro::Task<Result<bool>> hasFinishedOnboarding() override;
    QCoro::Task<Result<void>> setHasFinishedOnboarding() override;

    QCoro::Task<Result<void>> subscribeToTopics(QString groupId) override;
    QCoro::Task<Result<void>> unsubscribeFromTopics(QString groupId) override;

    // The account's broadcast topics: the group itself and the two shared topics of this variant.
    static QStringList broadcastTopics(const QString& groupId);

private:
    // Sends a sign-in or registration call and takes its answer as the new session.
    QCoro::Task<Result<UserResponse>> signIn(ApiRequest request);
    // Sends a call whose answer carries nothing, with the stored access token when withBearer.
    QCoro::Task<Result<void>> send(ApiRequest request, bool withBearer);

    std::shared_ptr<HttpClient> m_client;
    std::shared_ptr<StorageRepository> m_storage;
    std::shared_ptr<PreferenceStore> m_preferences;
    std::shared_ptr<PushMessaging> m_push;
    // The user held in memory. It is empty until set, and empty again after forgetUser.
    std::optional<UserResponse> m_user;
};
