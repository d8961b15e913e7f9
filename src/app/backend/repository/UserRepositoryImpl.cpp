/*
 * Signs the user in by several routes, keeps the user record in memory and in storage, sends
 * account changes to the backend and manages the account's push topics. Every sign-in route builds
 * its request with call(), sets headers (the API key, or authorization headers for the anonymous
 * upgrade) and hands it to signIn, which parses the UserResponse and runs updateUser. updateUser
 * sets the registry's user id, stores the session and moves push subscriptions from the old group
 * to the new one. The other account calls go through send, and m_user holds the user until
 * forgetUser or a forced getUser.
 */
#include "backend/repository/UserRepositoryImpl.h"

#include "backend/http/AuthHeaders.h"
#include "backend/http/Endpoints.h"
#include "backend/http/PerformRequest.h"
#include "backend/model/auth/ChangePasswordRequest.h"
#include "backend/model/auth/LoginRequest.h"
#include "backend/model/auth/RegisterUserRequest.h"
#include "backend/model/auth/ResetPasswordRequest.h"
#include "backend/model/auth/SocialLoginRequest.h"
#include "backend/push/PushMessaging.h"
#include "backend/repository/StorageRepository.h"
#include "backend/storage/PreferenceKeys.h"
#include "backend/storage/PreferenceStore.h"
#include "core/BuildVariant.h"
#include "core/exceptions/NoGroupIdFoundException.h"
#include "core/ExecuteSafeAsync.h"
#include "core/ServiceRegistry.h"

#include <utility>

namespace {

// Sets only endpoint and body, the body empty by default; each caller adds its own headers.
ApiRequest call(const Request& endpoint, ApiRequest::Body body = {})
{
    ApiRequest request;
    request.request = endpoint;
    request.body = std::move(body);
    return request;
}

// Shared by registration and the anonymous upgrade, so both send the same fields.
RegisterUserRequest registration(QString deviceId, QString email, QString password, bool newsletterAllowed)
{
    RegisterUserRequest body;
    body.deviceUUID = std::move(deviceId);
    body.username = std::move(email);
    body.password = std::move(password);
    body.isNewsletterAllowed = newsletterAllowed;
    // The station never asks for app-specific content and never creates mock anonymous users.
    body.hasAppSpecificContent = false;
    body.isMocAnonymousUser = false;
    return body;
}

ApiRequest::QueryParameters newsletterQuery(bool allowed)
{
    // The flag goes out as the lowercase text "true" or "false".
    return { { QStringLiteral("newsletterAllowed"), allowed ? QStringLiteral("true") : QStringLiteral("false") } };
}

} // namespace

UserRepositoryImpl::UserRepositoryImpl(std::shared_ptr<HttpClient> client, std::shared_ptr<StorageRepository> storage,
    std::shared_ptr<PreferenceStore> preferences, std::shared_ptr<PushMessaging> push)
    : m_client(std::move(client))
    , m_storage(std::move(storage))
    , m_preferences(std::move(preferences))
    , m_push(std::move(push))
{ }

// Three topics: the bare group id, then the build's prefix joined to "all" and to "premium"; with
// group "g1" and prefix "p" they are "g1", "pall" and "ppremium".
QStringList UserRepositoryImpl::broadcastTopics(const QString& groupId)
{
    const QString prefix = BuildVariant::current().pushTopicPrefix;
    return { groupId, prefix + QStringLiteral("all"), prefix + QStringLiteral("premium") };
}

QCoro::Task<Result<UserResponse>> UserRepositoryImpl::signIn(ApiRequest request)
{
    // mutable so the captured request can be moved into performRequest; m_user is not set here, so
    // a user cached from before stays until forgetUser or a forced getUser.
    auto block = [this, request = std::move(request)]() mutable -> QCoro::Task<UserResponse> {
        const UserResponse user
            = co_await performRequest<UserResponse>(*m_client, std::move(request), &UserResponse::fromMap);
        (co_await updateUser(user)).rethrowIfFailure();
        co_return user;
    };
    co_return co_await executeSafeAsync<UserResponse>(std::move(block));
}

QCoro::Task<Result<UserResponse>> UserRepositoryImpl::login(QString deviceId, QString email, QString password)
{
    LoginRequest body;
    body.deviceUUID = std::move(deviceId);
    body.username = std::move(email);
    body.password = std::move(password);
    ApiRequest request = call(Endpoints::login, body.toJson());
    // Only the API key: no session exists yet to authorize with.
    request.options = withXApiKey();
    co_return co_await signIn(std::move(request));
}

QCoro::Task<Result<UserResponse>> UserRepositoryImpl::registerUser(
    QString deviceId, QString email, QString password, bool newsletterAllowed)
{
    const RegisterUserRequest body
        = registration(std::move(deviceId), std::move(email), std::move(password), newsletterAllowed);
    ApiRequest request = call(Endpoints::registerFree, body.toJson());
    request.options = withXApiKey();
    co_return co_await signIn(std::move(request));
}

QCoro::Task<Result<UserResponse>> UserRepositoryImpl::upgradeUserEmail(
    QString deviceId, QString email, QString password, bool newsletterAllowed)
{
    const RegisterUserRequest body
        = registration(std::move(deviceId), std::move(email), std::move(password), newsletterAllowed);
    ApiRequest request = call(Endpoints::upgradeAnonymous, body.toJson());
    // The upgrade is made by the anonymous account, so it carries that session's authorization
    // headers instead of the API key.
    request.options = co_await withAuthorizationHeaders(*m_preferences);
    co_return co_await signIn(std::move(request));
}

QCoro::Task<Result<UserResponse>> UserRepositoryImpl::googleLogin(QString deviceId, QString idToken)
{
    SocialLoginRequest body;
    body.deviceUUID = std::move(deviceId);
    body.token = std::move(idToken);
    ApiRequest request = call(Endpoints::loginGoogle, body.toJson());
    request.options = withXApiKey();
    co_return co_await signIn(std::move(request));
}

QCoro::Task<Result<UserResponse>> UserRepositoryImpl::appleLogin(QString deviceId, QString identityToken)
{
    SocialLoginRequest body;
    body.deviceUUID = std::move(deviceId);
    body.token = std::move(identityToken);
    ApiRequest request = call(Endpoints::loginApple, body.toJson());
    request.options = withXApiKey();
    co_return co_await signIn(std::move(request));
}

QCoro::Task<Result<void>> UserRepositoryImpl::updateUser(UserResponse user)
{
    auto block = [this, user = std::move(user)]() -> QCoro::Task<void> {
        // The registry gets the new id first, even if storing the user fails afterwards.
        ServiceRegistry::instance().setUserId(user.appUserUUID);
        // Another account's news must not reach this one: the group signed in before leaves first.
        const Result<std::optional<UserResponse>> previous = co_await m_storage->getUser();
        (co_await m_storage->putUser(user)).rethrowIfFailure();
        // Only a stored user from another group is unsubscribed; with the same group, the topics
        // are kept, and the subscribe below repeats them. The unsubscribe's Result is ignored.
        if (previous.isSuccess() && *previous.value() && (*previous.value())->groupUUID != user.groupUUID)
            co_await unsubscribeFromTopics((*previous.value())->groupUUID);
        // A sign-in does not fail over its push topics.
        co_await subscribeToTopics(user.groupUUID);
    };
    co_return co_await executeSafeAsync<void>(std::move(block));
}

QCoro::Task<Result<UserResponse>> UserRepositoryImpl::getUser(bool force)
{
    auto block = [this, force]() -> QCoro::Task<UserResponse> {
        // Forced: always asks the backend, then updates storage and memory, so a failed store
        // fails the call before m_user changes.
        if (force) {
            ApiRequest request = call(Endpoints::getUser);
            request.options = co_await withAuthorizationHeaders(*m_preferences);
            const UserResponse user
                = co_await performRequest<UserResponse>(*m_client, std::move(request), &UserResponse::fromMap);
            (co_await m_storage->putUser(user)).rethrowIfFailure();
            m_user = user;
            co_return user;
        }
        if (m_user)
            // Through a const view: QCoro's co_return moves from a non-const lvalue, which would empty
            // the cache.
            co_return std::as_const(*m_user);
        // A failed storage read is rethrown; a stored user is cached in m_user for later calls.
        const std::optional<UserResponse> stored = (co_await m_storage->getUser()).valueOrThrow();
        if (!stored)
            throw AppException(QStringLiteral("No user is signed in"));
        m_user = stored;
        co_return *stored;
    };
    co_return co_await executeSafeAsync<UserResponse>(std::move(block));
}

QCoro::Task<Result<QString>> UserRepositoryImpl::getGroupId()
{
    auto block = [this]() -> QCoro::Task<QString> {
        // Reads storage, not m_user, so it reflects the last putUser.
        const std::optional<UserResponse> stored = (co_await m_storage->getUser()).valueOrThrow();
        if (!stored)
            throw NoGroupIdFoundException(QStringLiteral("No user is stored"));
        co_return stored->groupUUID;
    };
    co_return co_await executeSafeAsync<QString>(std::move(block));
}

QCoro::Task<Result<void>> UserRepositoryImpl::send(ApiRequest request, bool withBearer)
{
    auto block = [this, request = std::move(request), withBearer]() mutable -> QCoro::Task<void> {
        // With withBearer the options are replaced by the authorization headers; without it,
        // whatever the caller set, such as resetPassword's API key, stays.
        if (withBearer)
            request.options = co_await withAuthorizationHeaders(*m_preferences);
        co_await performRequest(*m_client, std::move(request));
    };
    co_return co_await executeSafeAsync<void>(std::move(block));
}

QCoro::Task<Result<void>> UserRepositoryImpl::resetPassword(QString lang, QString email)
{
    ResetPasswordRequest body;
    body.lang = std::move(lang);
    body.username = std::move(email);
    ApiRequest request = call(Endpoints::resetPassword, body.toJson());
    request.options = withXApiKey();
    co_return co_await send(std::move(request), false);
}

QCoro::Task<Result<void>> UserRepositoryImpl::changePassword(QString oldPassword, QString newPassword)
{
    ChangePasswordRequest body;
    body.oldPassword = std::move(oldPassword);
    body.newPassword = std::move(newPassword);
    ApiRequest request = call(Endpoints::changePassword, body.toJson());
    // No options here: send adds the authorization headers.
    co_return co_await send(std::move(request), true);
}

QCoro::Task<Result<void>> UserRepositoryImpl::updateNewsletterContent(bool allowed)
{
    ApiRequest request = call(Endpoints::updateNewsletter);
    request.queryParameters = newsletterQuery(allowed);
    co_return co_await send(std::move(request), true);
}

QCoro::Task<Result<void>> UserRepositoryImpl::sendVerification(bool newsletterAllowed)
{
    ApiRequest request = call(Endpoints::sendVerification);
    request.queryParameters = newsletterQuery(newsletterAllowed);
    co_return co_await send(std::move(request), true);
}

QCoro::Task<Result<void>> UserRepositoryImpl::deleteAccount()
{
    ApiRequest request = call(Endpoints::deleteUser);
    co_return co_await send(std::move(request), true);
}

QCoro::Task<Result<bool>> UserRepositoryImpl::hasFinishedOnboarding()
{
    auto block = [this]() -> QCoro::Task<bool> {
        const std::optional<bool> finished = co_await m_preferences->getBool(PreferenceKeys::hasFinishedOnboarding);
        // A flag never written reads as false.
        co_return finished.value_or(false);
    };
    co_return co_await executeSafeAsync<bool>(std::move(block));
}

QCoro::Task<Result<void>> UserRepositoryImpl::setHasFinishedOnboarding()
{
    auto block = [this]() -> QCoro::Task<void> {
        co_await m_preferences->setBool(PreferenceKeys::hasFinishedOnboarding, true);
    };
    co_return co_await executeSafeAsync<void>(std::move(block));
}

QCoro::Task<Result<void>> UserRepositoryImpl::subscribeToTopics(QString groupId)
{
    auto block = [this, groupId = std::move(groupId)]() -> QCoro::Task<void> {
        // The topics are subscribed one after another, each awaited before the next.
        for (const QString& topic : broadcastTopics(groupId))
            co_await m_push->subscribeToTopic(topic);
    };
    co_return co_await executeSafeAsync<void>(std::move(block));
}

QCoro::Task<Result<void>> UserRepositoryImpl::unsubscribeFromTopics(QString groupId)
{
    auto block = [this, groupId = std::move(groupId)]() -> QCoro::Task<void> {
        // Mirrors subscribeToTopics over the same three topics.
        for (const QString& topic : broadcastTopics(groupId))
            co_await m_push->unsubscribeFromTopic(topic);
    };
    co_return co_await executeSafeAsync<void>(std::move(block));
}
