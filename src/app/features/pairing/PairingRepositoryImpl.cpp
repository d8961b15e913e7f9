/*
 * Runs both roles of the pairing exchange with a run counter and a state machine. Each start goes
 * through beginRun, which ends the run before it and returns a new run number. An asynchronous
 * start checks that number after each await; when the run was stopped or replaced, it throws
 * runEnded, and executeSafeAsync turns that into a failed Result. The producer fetches a code over
 * HTTP, connects to the broker of the code's group and goes from producerWaiting to producerAsked
 * to producerConfirmed as requests, the user's decision and the acknowledgement come in. The
 * consumer consumes the code, connects, and publishes a request on a timer until it gets an
 * answer. Both sides end in finish, which stores the account and then emits authEvent or
 * pairingFailed.
 */
#include "features/pairing/PairingRepositoryImpl.h"

#include "backend/http/AuthHeaders.h"
#include "backend/http/Endpoints.h"
#include "backend/http/PerformRequest.h"
#include "backend/model/pairing/ConsumePairingCodeRequest.h"
#include "backend/model/pairing/GeneratePairingCodeRequest.h"
#include "backend/repository/DeviceRepository.h"
#include "backend/repository/MqttSettingsRepository.h"
#include "backend/repository/NotificationsRepository.h"
#include "backend/repository/UserRepository.h"
#include "backend/storage/PreferenceKeys.h"
#include "backend/storage/PreferenceStore.h"
#include "core/ExecuteSafeAsync.h"
#include "core/Required.h"
#include "core/exceptions/MqttDisconnectedException.h"
#include "logging/Logger.h"
#include "messaging/PairingMessage.h"

namespace {

// The version of the pairing records this station speaks.
const QString kPairingVersion = QStringLiteral("1.3");

// What a start that waited for the backend ends with when its run was stopped or replaced meanwhile;
// its screen is gone or has started over, so nobody shows it.
AppException runEnded()
{
    return AppException(QStringLiteral("The pairing run ended before its start was complete"));
}

} // namespace

PairingRepositoryImpl::PairingRepositoryImpl(std::shared_ptr<HttpClient> client,
    std::shared_ptr<PreferenceStore> preferences, std::shared_ptr<DeviceRepository> devices,
    std::shared_ptr<UserRepository> users, std::shared_ptr<MqttSettingsRepository> mqttSettings,
    std::shared_ptr<NotificationsRepository> notifications, ProviderSource provider, QObject* parent)
    : PairingRepository(parent)
    , m_client(required(std::move(client), "PairingRepositoryImpl", "the HTTP client"))
    , m_preferences(required(std::move(preferences), "PairingRepositoryImpl", "the preference store"))
    , m_devices(required(std::move(devices), "PairingRepositoryImpl", "the device repository"))
    , m_users(required(std::move(users), "PairingRepositoryImpl", "the user repository"))
    , m_mqttSettings(required(std::move(mqttSettings), "PairingRepositoryImpl", "the MQTT settings repository"))
    , m_notifications(required(std::move(notifications), "PairingRepositoryImpl", "the notifications repository"))
    , m_providerSource(std::move(provider))
{
    // QTimer repeats by default, so once started it calls publishRequest every 2000 ms until
    // endRun or the first response stops it.
    m_requestTimer.setInterval(requestIntervalMs);
    QObject::connect(&m_requestTimer, &QTimer::timeout, this, [this] { publishRequest(); });
}

PairingRepositoryImpl::~PairingRepositoryImpl()
{
    // Drops the subscription, whose callback captures this, before the repository goes away.
    m_requestTimer.stop();
    if (m_messenger)
        m_messenger->unsubscribeFromAll();
}

// --- Runs ------------------------------------------------------------------------------------------

quint64 PairingRepositoryImpl::beginRun(DeviceRole role)
{
    // endRun raises m_run, so the value returned here is the new run's number. Example: with m_run
    // at 3, a start that captured 3 sees 4 here and fails its next requireRun.
    endRun();
    m_role = role;
    m_state = State::starting;
    return m_run;
}

void PairingRepositoryImpl::endRun()
{
    // Raising the counter is what invalidates every run number captured by a start still awaiting.
    ++m_run;
    m_requestTimer.stop();
    if (m_messenger) {
        m_messenger->unsubscribeFromAll();
        m_messenger.reset();
    }
    m_state = State::idle;
    m_role.reset();
    // m_produced is not reset here: a code handed out stays kept across runs until
    // stopPairingAsProducer or the next producePairingCode deletes it.
    m_settings.reset();
    m_answer.reset();
    m_peer.clear();
    m_declined.clear();
    // These setters emit only on a change, so ending a run that showed nothing emits no signals.
    setPairingRequest(std::nullopt);
    setPairingResponse(std::nullopt);
}

void PairingRepositoryImpl::requireRun(quint64 run) const
{
    // Inside an executeSafeAsync block, this exception becomes the failed Result of the start.
    if (run != m_run)
        runEnded().raise();
}

void PairingRepositoryImpl::connectRun(const MqttSettings& settings)
{
    m_settings = settings;
    // The pairing settings carry the code's group: the shared connection is made again for that
    // group when it served another one. The Messenger subscribes again on every new connection, so
    // one subscription serves the whole run.
    m_messenger = Messenger::make(settings, m_providerSource());
    // The callback runs on the messenger's delivery; each message then goes through the sender and
    // role filters in messageReceived.
    m_messenger->subscribe(CoreMessageType::pairing, this,
        [this](const std::shared_ptr<const BaseMessage>& message) { messageReceived(message); });
}

// --- Producer ----------------------------------------------------------------------------------

QCoro::Task<Result<PairingCodeResponse>> PairingRepositoryImpl::producePairingCode(
    QString deviceId, std::optional<QString> groupId)
{
    // Producing also ends a consumer run that is under way, because a run holds only one role.
    const quint64 run = beginRun(DeviceRole::slave);
    auto block = [this, run, deviceId = std::move(deviceId),
                     groupId = std::move(groupId)]() -> QCoro::Task<PairingCodeResponse> {
        GeneratePairingCodeRequest body;
        body.deviceUUID = deviceId;
        body.groupUUID = groupId;
        const PairingCodeResponse answer = co_await requestCode(Endpoints::generatePairingCode, body.toMap());
        // The backend has already made the code, so it is deleted before the start fails.
        if (run != m_run) {
            // Its screen closed (or another run began) while the backend made it: nobody will show
            // it, so it goes at once instead of waiting to expire.
            const Result<void> deleted = co_await deleteCode(answer);
            if (!deleted.isSuccess())
                Logger::error(LogType::pairing, QStringLiteral("Failed to delete code: ") + deleted.exceptionText());
            runEnded().raise();
        }
        // A code from an earlier producePairingCode is still kept; it is deleted at the backend
        // before the new one takes its place. The run is checked again because the deletion
        // awaited.
        if (m_produced) {
            const PairingCodeResponse replaced = *std::exchange(m_produced, std::nullopt);
            const Result<void> deleted = co_await deleteCode(replaced);
            if (!deleted.isSuccess())
                Logger::error(LogType::pairing, QStringLiteral("Failed to delete code: ") + deleted.exceptionText());
            requireRun(run);
        }
        m_produced = answer;
        m_answer = answer;
        co_return answer;
    };
    // Any exception from the block, including runEnded, comes back as a failed Result instead of
    // being thrown.
    co_return co_await executeSafeAsync<PairingCodeResponse>(std::move(block));
}

std::optional<QString> PairingRepositoryImpl::pairingCode() const
{
    if (!m_produced)
        return std::nullopt;
    return m_produced->code;
}

QCoro::Task<Result<void>> PairingRepositoryImpl::startPairingAsProducer()
{
    auto block = [this]() -> QCoro::Task<void> {
        // Listening needs the run begun by producePairingCode. A consumer run, or a code kept
        // after its run ended, fails here.
        if (!m_produced || m_role != DeviceRole::slave)
            throw MqttDisconnectedException(QStringLiteral("no pairing code was produced"));
        // A run that is already listening, or further along, counts as started: success without a
        // second connection.
        if (m_state != State::starting)
            co_return;
        const quint64 run = m_run;
        // The broker settings come from the group of the code's account, not from the signed-in
        // user.
        const MqttSettings settings = co_await m_mqttSettings->getMqttSettings(m_produced->user.groupUUID);
        requireRun(run);
        // A second start that waited beside the first one finds the run listening already.
        if (m_state != State::starting)
            co_return;
        connectRun(settings);
        m_state = State::producerWaiting;
    };
    co_return co_await executeSafeAsync<void>(std::move(block));
}

void PairingRepositoryImpl::confirmPairing()
{
    // Without a shown request, for example after a second tap, the answer is dropped and nothing
    // is published.
    if (m_state != State::producerAsked)
        return;
    // The state is set first, so that the acknowledgement, which must come from m_peer, finds
    // producerConfirmed.
    m_state = State::producerConfirmed;
    publishResponse(true);
}

void PairingRepositoryImpl::declinePairing()
{
    if (m_state != State::producerAsked)
        return;
    publishResponse(false);
    // The deadline is 4000 ms from now. Until it passes, requestReceived ignores that sender.
    // Entries are cleared only by endRun.
    m_declined[m_peer] = QDeadlineTimer(declinedQuietMs);
    m_peer.clear();
    // Back to waiting, so the next device that asks is shown.
    m_state = State::producerWaiting;
    setPairingRequest(std::nullopt);
}

QCoro::Task<Result<void>> PairingRepositoryImpl::stopPairingAsProducer()
{
    // The run is ended only when it is a producer run, so a producer stop leaves a consumer run
    // alone; the kept code is deleted in either case.
    if (m_role == DeviceRole::slave)
        endRun();
    // m_produced is cleared before the await, so a second stop that comes during the deletion
    // finds nothing to delete and succeeds.
    std::optional<PairingCodeResponse> produced = std::exchange(m_produced, std::nullopt);
    if (!produced)
        co_return Result<void>::success();
    co_return co_await deleteCode(std::move(*produced));
}

QCoro::Task<PairingCodeResponse> PairingRepositoryImpl::requestCode(Request endpoint, nlohmann::ordered_json body)
{
    ApiRequest request;
    request.request = std::move(endpoint);
    request.body = std::move(body);
    // These two endpoints are called with the API key rather than a user session.
    request.options = withXApiKey();
    co_return co_await performRequest<PairingCodeResponse>(
        *m_client, std::move(request), &PairingCodeResponse::fromMap);
}

QCoro::Task<Result<void>> PairingRepositoryImpl::deleteCode(PairingCodeResponse produced)
{
    auto block = [this, produced = std::move(produced)]() -> QCoro::Task<void> {
        // A producer nobody signed in to has no stored session: the code's own account deletes it.
        const std::optional<QString> stored = co_await m_preferences->getString(PreferenceKeys::accessToken);
        // An empty stored token counts as no session, so the code's own account token is used.
        const QString accessToken = stored && !stored->isEmpty() ? *stored : produced.user.token.accessToken;
        ApiRequest request;
        request.request = Endpoints::deletePairingCode;
        request.queryParameters = ApiRequest::QueryParameters { { QStringLiteral("pairingCode"), produced.code } };
        request.options = withHeaders({ { QStringLiteral("Authorization"), createBearerAccessToken(accessToken) } });
        co_await performRequest(*m_client, std::move(request));
    };
    co_return co_await executeSafeAsync<void>(std::move(block));
}

// --- Consumer ----------------------------------------------------------------------------------

QCoro::Task<Result<void>> PairingRepositoryImpl::startPairingAsConsumer(QString code)
{
    const quint64 run = beginRun(DeviceRole::master);
    auto block = [this, run, code = std::move(code)]() -> QCoro::Task<void> {
        const QString deviceId = (co_await m_devices->getDeviceId()).valueOrThrow();
        requireRun(run);
        ConsumePairingCodeRequest body;
        body.deviceUUID = deviceId;
        body.code = code;
        const PairingCodeResponse answer = co_await requestCode(Endpoints::consumePairingCode, body.toMap());
        requireRun(run);
        m_answer = answer;
        const MqttSettings settings = co_await m_mqttSettings->getMqttSettings(answer.user.groupUUID);
        requireRun(run);
        // Each await above is followed by a run check, so a stopped or replaced consumer never
        // connects for an old code.
        connectRun(settings);
        m_state = State::consumerRequesting;
        // The first request after one interval; one published before the connection is up is
        // dropped by the Messenger and simply repeated.
        m_requestTimer.start();
    };
    // The failure ends the run only if it is still current. Example: start A gets run 5, start B
    // gets run 6; when A fails, 5 is not 6 and B's run goes on.
    const auto failed = [this, run](const ExceptionPtr&) {
        if (run == m_run)
            endRun();
    };
    co_return co_await executeSafeAsync<void>(std::move(block), failed);
}

QCoro::Task<Result<void>> PairingRepositoryImpl::stopPairingAsConsumer()
{
    // As with the producer stop, only a run in its own role is ended.
    if (m_role == DeviceRole::master)
        endRun();
    co_return Result<void>::success();
}

// --- The exchange ------------------------------------------------------------------------------

void PairingRepositoryImpl::messageReceived(const std::shared_ptr<const BaseMessage>& message)
{
    const auto* pairing = dynamic_cast<const PairingMessage*>(message.get());
    // Messages that come in while no run is connected are ignored.
    if (!pairing || !m_role || !m_settings)
        return;
    // The producer and the consumer share the topic, so each of them hears its own publications
    // and drops them here.
    if (pairing->sender.isEmpty() || pairing->sender == m_settings->deviceId)
        return;
    // A message without JSON data gives the handlers an empty object.
    const nlohmann::ordered_json data = pairing->json().value_or(nlohmann::ordered_json());
    // Each subtype is handled by one role only: requests and acknowledgements by the producer,
    // responses by the consumer.
    switch (pairing->subtype) {
    case PairingMessageSubtype::request:
        if (m_role == DeviceRole::slave)
            requestReceived(pairing->sender, data);
        break;
    case PairingMessageSubtype::response:
        if (m_role == DeviceRole::master)
            responseReceived(pairing->sender, data);
        break;
    case PairingMessageSubtype::responseack:
        if (m_role == DeviceRole::slave)
            acknowledgementReceived(pairing->sender);
        break;
    }
}

void PairingRepositoryImpl::requestReceived(const QString& sender, const nlohmann::ordered_json& data)
{
    // One device at a time: the one shown repeats its request until it hears the answer, and any
    // other waits until the question is settled.
    if (m_state != State::producerWaiting)
        return;
    const auto declined = m_declined.find(sender);
    // A declined sender is ignored until its deadline passes. After that, its next request is
    // shown again.
    if (declined != m_declined.end() && !declined->second.hasExpired())
        return;
    // An unreadable request throws here, before anything changes; the Messenger logs it.
    const PairingRequest request = PairingRequest::fromMap(data);
    // The sender is remembered, so that only its acknowledgement can finish the run.
    m_peer = sender;
    m_state = State::producerAsked;
    Logger::debug(LogType::pairing,
        QStringLiteral("Received pairing request from ") + request.deviceName + QStringLiteral(" platform ")
            + request.platform);
    setPairingRequest(request);
}

void PairingRepositoryImpl::acknowledgementReceived(const QString& sender)
{
    // An acknowledgement that comes before the user confirmed, or from any other device, is
    // ignored.
    if (m_state != State::producerConfirmed || sender != m_peer)
        return;
    Logger::debug(LogType::pairing, QStringLiteral("Pairing acked, pairing complete!"));
    startFinish();
}

void PairingRepositoryImpl::responseReceived(const QString& sender, const nlohmann::ordered_json& data)
{
    // The first answer only: a second one, from the same device or another, changes nothing.
    if (m_state != State::consumerRequesting)
        return;
    // The response is parsed before anything changes, so if parsing throws, the consumer keeps
    // requesting.
    const PairingResponse response = PairingResponse::fromMap(data);
    m_requestTimer.stop();
    m_peer = sender;
    Logger::debug(LogType::pairing,
        QStringLiteral("Recieved pairing response from ") + response.deviceName + QStringLiteral(" confirmed: ")
            + (response.accepted ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(" platform ")
            + response.platform);
    if (response.accepted) {
        // The acknowledgement goes out before finishing, because the producer finishes only when
        // it hears it.
        publish(PairingMessageSubtype::responseack);
        m_state = State::finishing;
        setPairingResponse(response);
        startFinish();
        return;
    }
    // The timer is already stopped, so the refused consumer stays silent until its run is stopped
    // or replaced.
    m_state = State::consumerRefused;
    setPairingResponse(response);
}

void PairingRepositoryImpl::publish(PairingMessageSubtype subtype, std::optional<QString> dataText)
{
    // Before the run connects, or after it ended, nothing is published.
    if (!m_messenger || !m_settings)
        return;
    m_messenger->publish(*PairingMessage::outgoing(subtype, m_settings->deviceId, std::move(dataText)));
}

void PairingRepositoryImpl::publishRequest()
{
    // A timer tick that comes after the state has left consumerRequesting publishes nothing.
    if (m_state != State::consumerRequesting || !m_settings)
        return;
    publish(PairingMessageSubtype::request,
        PairingRequest { m_settings->deviceInfo.name, kPairingVersion, m_settings->platform }.toJson());
}

void PairingRepositoryImpl::publishResponse(bool accepted)
{
    if (!m_settings)
        return;
    publish(PairingMessageSubtype::response,
        PairingResponse { m_settings->deviceInfo.name, kPairingVersion, m_settings->platform, accepted }.toJson());
}

// --- Finish ------------------------------------------------------------------------------------

void PairingRepositoryImpl::startFinish()
{
    // Setting finishing here also covers the producer's path, so that messages arriving during the
    // finish are ignored.
    m_state = State::finishing;
    // Runs on by itself; it checks the run after each step, and the repository lives as long as
    // the program.
    finish(m_run, m_answer);
}

QCoro::Task<void> PairingRepositoryImpl::finish(quint64 run, std::optional<PairingCodeResponse> answer)
{
    // The shown request and response are cleared before the first await, so no screen keeps
    // showing the question while the account is stored.
    setPairingRequest(std::nullopt);
    setPairingResponse(std::nullopt);
    // Without a code answer, the run ends as finished but emits neither authEvent nor
    // pairingFailed.
    if (!answer) {
        m_state = State::finished;
        co_return;
    }
    // The user first: the push token reaches the backend only with a session to carry it.
    const Result<void> stored = co_await m_users->updateUser(answer->user);
    if (!stored.isSuccess()) {
        Logger::error(LogType::pairing, QStringLiteral("Storing the paired account failed: ") + stored.exceptionText());
        // Only the current run reports the failure; a run that was replaced in the meantime stays
        // silent.
        if (run == m_run) {
            m_state = State::finished;
            Q_EMIT pairingFailed(stored.exception());
        }
        co_return;
    }
    auto sendPushToken = [this]() -> QCoro::Task<void> {
        const std::optional<QString> token = co_await m_preferences->getString(PreferenceKeys::fcmToken);
        // With no stored push token, the step is skipped and counts as a success.
        if (!token)
            co_return;
        (co_await m_notifications->updateFCMToken(*token)).rethrowIfFailure();
    };
    // Without the token the account only misses its pushes: the pairing still completes.
    const Result<void> sent = co_await executeSafeAsync<void>(std::move(sendPushToken));
    if (!sent.isSuccess())
        Logger::error(LogType::firebase, QStringLiteral("Sending the push token failed: ") + sent.exceptionText());
    // The user is already stored by now, but a run that ended during the awaits emits no
    // authEvent.
    if (run != m_run)
        co_return;
    m_state = State::finished;
    Q_EMIT authEvent();
}

void PairingRepositoryImpl::setPairingRequest(std::optional<PairingRequest> request)
{
    // The comparison keeps repeated clears from emitting; endRun and finish clear the same values.
    if (m_pairingRequest == request)
        return;
    m_pairingRequest = std::move(request);
    Q_EMIT pairingRequestChanged();
}

void PairingRepositoryImpl::setPairingResponse(std::optional<PairingResponse> response)
{
    if (m_pairingResponse == response)
        return;
    m_pairingResponse = std::move(response);
    Q_EMIT pairingResponseChanged();
}
