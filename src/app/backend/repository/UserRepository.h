#pragma once

#include "backend/model/user/UserResponse.h"
#include "core/Result.h"

#include <QCoroTask>
#include <QString>

// The signed-in account: signing in and registering, the user record, account changes and the
// account's broadcast push topics. Every operation returns a Result and never throws.
class UserRepository {
public:
    virtual ~UserRepository() = default;

    virtual QCoro::Task<Result<UserResponse>> login(QString deviceId, QString email, QString password) = 0;
    virtual QCoro::Task<Result<UserResponse>> registerUser(
        QString deviceId, QString email, QString password, bool newsletterAllowed)
        = 0;
    // Gives the signed-in anonymous account an e-mail and a password.
    virtual QCoro::Task<Result<UserResponse>> upgradeUserEmail(
        QString deviceId, QString email, QString password, bool newsletterAllowed)
        = 0;
    virtual QCoro::Task<Result<UserResponse>> googleLogin(QString deviceId, QString idToken) = 0;
    virtual QCoro::Task<Result<UserResponse>> appleLogin(QString deviceId, QString identityToken) = 0;
    // After every sign-in: the user id for the identity header, the stored session, the topics.
    virtual QCoro::Task<Result<void>> updateUser(UserResponse user) = 0;

    // Forced: from the backend. Otherwise the user in memory, else the stored one.
    virtual QCoro::Task<Result<UserResponse>> getUser(bool force) = 0;
    virtual QCoro::Task<Result<QString>> getGroupId() = 0;
    // Drops the user in memory (sign-out).
    virtual void forgetUser() = 0;

    virtual QCoro::Task<Result<void>> resetPassword(QString lang, QString email) = 0;
    virtual QCoro::Task<Result<void>> changePassword(QString oldPassword, QString newPassword) = 0;
    virtual QCoro::Task<Result<void>> updateNewsletterContent(bool allowed) = 0;
    virtual QCoro::Task<Result<void>> sendVerification(bool newsletterAllowed) = 0;
    virtual QCoro::Task<Result<void>> deleteAccount() = 0;
    virtual QCoro::Task<Result<bool>> hasFinishedOnboarding() = 0;
    virtual QCoro::Task<Result<void>> setHasFinishedOnboarding() = 0;

    virtual QCoro::Task<Result<void>> subscribeToTopics(QString groupId) = 0;
    virtual QCoro::Task<Result<void>> unsubscribeFromTopics(QString groupId) = 0;
};
