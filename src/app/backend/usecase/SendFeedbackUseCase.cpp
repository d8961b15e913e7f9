/*
 * Builds and sends the feedback request. execute makes the log parts, gathers the credentials held
 * at that moment, and passes both to buildRequest. buildRequest has FeedbackLog blank the
 * credentials out of the log and cut it, then Base64-encodes the log and the picture. Every step
 * rethrows inside one block, and executeSafeAsync returns the first failure.
 */
#include "backend/usecase/SendFeedbackUseCase.h"

#include "backend/http/ApiKey.h"
#include "backend/model/JsonFields.h"
#include "backend/model/server/ServerSettingsResponse.h"
#include "backend/repository/AppLogRepository.h"
#include "backend/repository/FeedbackRepository.h"
#include "backend/storage/PreferenceKeys.h"
#include "backend/storage/PreferenceStore.h"
#include "backend/usecase/FeedbackLog.h"
#include "core/ExecuteSafeAsync.h"
#include "messaging/MqttDefaultPassword.h"

namespace {

void addPasswords(QStringList& credentials, const std::optional<QList<Server>>& servers)
{
    // A settings object without this server list adds nothing.
    if (!servers)
        return;
    for (const Server& server : *servers) {
        // Servers without a password add nothing. Empty passwords are added here but skipped later
        // by the blanking.
        if (server.password)
            credentials.append(*server.password);
    }
}

} // namespace

SendFeedbackUseCase::SendFeedbackUseCase(std::shared_ptr<AppLogRepository> appLogs,
    std::shared_ptr<FeedbackRepository> feedback, std::shared_ptr<PreferenceStore> preferences)
    : m_appLogs(std::move(appLogs))
    , m_feedback(std::move(feedback))
    , m_preferences(std::move(preferences))
{ }

QCoro::Task<Result<void>> SendFeedbackUseCase::execute(SendFeedbackInput input)
{
    auto block = [this, input = std::move(input)]() -> QCoro::Task<void> {
        // Making the log comes first. Its failure rethrows, so no request is sent.
        const Result<AppLogParts> log = co_await m_appLogs->generateAppLogParts();
        log.rethrowIfFailure();
        const QStringList credentials = co_await heldCredentials();
        const Result<void> sent = co_await m_feedback->sendFeedback(buildRequest(input, *log.value(), credentials));
        sent.rethrowIfFailure();
    };
    co_return co_await executeSafeAsync<void>(std::move(block));
}

QCoro::Task<QStringList> SendFeedbackUseCase::heldCredentials()
{
    QStringList credentials;
    const QStringList tokenKeys { PreferenceKeys::accessToken, PreferenceKeys::refreshToken, PreferenceKeys::fcmToken };
    for (const QString& key : tokenKeys) {
        // Only keys with a stored value are added. An absent key adds nothing, and a stored empty
        // string is ignored by the blanking.
        if (const std::optional<QString> value = co_await m_preferences->getString(key))
            credentials.append(*value);
    }
    if (const std::optional<QString> text = co_await m_preferences->getString(PreferenceKeys::serverSettings)) {
        // Stored settings that no longer parse cannot be used by anyone, so nothing of them is blanked.
        try {
            const ServerSettingsResponse settings
                = ServerSettingsResponse::fromMap(JsonFields::parse(*text, "ServerSettingsResponse"));
            // The single broker entry is checked as well as the broker, TURN and STUN lists.
            if (settings.mqttServer && settings.mqttServer->password)
                credentials.append(*settings.mqttServer->password);
            addPasswords(credentials, settings.mqttServers);
            addPasswords(credentials, settings.turnServers);
            addPasswords(credentials, settings.stunServers);
        } catch (const std::exception&) { }
    }
    // These two are appended whatever the store holds, so they are blanked even before sign-in.
    credentials.append(platformApiKey());
    credentials.append(mqttDefaultPassword());
    co_return credentials;
}

FeedbackRequest SendFeedbackUseCase::buildRequest(
    const SendFeedbackInput& input, const AppLogParts& log, const QStringList& credentials)
{
    FeedbackRequest request;
    request.message = input.message;
    request.category = category;
    request.email = input.email;
    // Without a picture, request.image is left as default-constructed.
    if (input.image)
        request.image = QString::fromLatin1(input.image->toBase64());
    // The byte limit (FeedbackLog::maxBytes by default) applies to the UTF-8 text before encoding.
    // Base64 adds a third: 2,097,152 bytes become 2,796,204 characters.
    request.log = QString::fromLatin1(FeedbackLog::compose(log, credentials).toUtf8().toBase64());
    return request;
}
