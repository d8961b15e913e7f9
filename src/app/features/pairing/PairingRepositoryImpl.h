#pragma once

#include "backend/http/Request.h"
#include "features/pairing/PairingRepository.h"
#include "messaging/Messenger.h"
#include "messaging/MqttProvider.h"
#include "messaging/MqttSettings.h"
#include "messaging/model/DeviceRole.h"
#include "messaging/model/PairingMessageSubtype.h"

#include <QDeadlineTimer>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>

class BaseMessage;
class DeviceRepository;
class HttpClient;
class MqttSettingsRepository;
class NotificationsRepository;
class PreferenceStore;
class UserRepository;

// Both roles of the pairing exchange on <"wimsy3"/group>/pairing, one run at a time.
//
// Senders are not authenticated, so the run checks who speaks before anything changes: it ignores
// its own echoes and senders without an id; the producer answers one device at a time, the one it
// shows, finishes only on that device's acknowledgement after its user confirmed, and does not hear
// a declined device for 4 s (a request already under way must not ask again); the consumer takes
// the first answer of another device only. This stops echoes and cross-talk, not a forger on the
// account's topics.
class PairingRepositoryImpl : public PairingRepository {
    Q_OBJECT
public:
    using ProviderSource = std::function<std::shared_ptr<MqttProvider>()>;

    // The provider is asked for only when a run connects; tests hand in a provider of their own.
    PairingRepositoryImpl(std::shared_ptr<HttpClient> client, std::shared_ptr<PreferenceStore> preferences,
        std::shared_ptr<DeviceRepository> devices, std::shared_ptr<UserRepository> users,
        std::shared_ptr<MqttSettingsRepository> mqttSettings, std::shared_ptr<NotificationsRepository> notifications,
        ProviderSource provider = &MqttProvider::mqttProvider, QObject* parent = nullptr);
    ~PairingRepositoryImpl() override;

    QCoro::Task<Result<PairingCodeResponse>> producePairingCode(
        QString deviceId, std::optional<QString> groupId) override;
    std::optional<QString> pairingCode() const override;
    QCoro::Task<Result<void>> startPairingAsProducer() override;
    void confirmPairing() override;
    void declinePairing() override;
    QCoro::Task<Result<void>> stopPairingAsProducer() override;
    QCoro::Task<Result<void>> startPairingAsConsumer(QString code) override;
    QCoro::Task<Result<void>> stopPairingAsConsumer() override;
    std::optional<PairingRequest> pairingRequest() const override { return m_pairingRequest; }
    std::optional<PairingResponse> pairingResponse() const override { return m_pairingResponse; }

    // How long a declined device is not heard.
    static constexpr int declinedQuietMs = 4000;
    static constexpr int requestIntervalMs = 2000;

private:
    enum class State {
        idle,
        // Waiting for the backend or the broker settings.
        starting,
        producerWaiting,
        producerAsked,
        producerConfirmed,
        consumerRequesting,
        consumerRefused,
        finishing,
        finished,
    };

    // Ends the current run and starts a new one in the role; answers the new run's number.
    quint64 beginRun(DeviceRole role);
    // Leaves the topic, stops the requests and forgets the run; a start still waiting for the
    // backend finds its run gone and stops there.
    void endRun();
    // Throws when the run ended (stopped or replaced) while its start waited.
    void requireRun(quint64 run) const;
    void connectRun(const MqttSettings& settings);

    void messageReceived(const std::shared_ptr<const BaseMessage>& message);
    void requestReceived(const QString& sender, const nlohmann::ordered_json& data);
    void responseReceived(const QString& sender, const nlohmann::ordered_json& data);
    void acknowledgementReceived(const QString& sender);
    void publish(PairingMessageSubtype subtype, std::optional<QString> dataText = std::nullopt);
    void publishRequest();
    void publishResponse(bool accepted);

    void startFinish();
    QCoro::Task<void> finish(quint64 run, std::optional<PairingCodeResponse> answer);
    // Generating or consuming a code: authenticated by the API key, answered with the code's
    // account. Throws on failure.
    QCoro::Task<PairingCodeResponse> requestCode(Request endpoint, nlohmann::ordered_json body);
    QCoro::Task<Result<void>> deleteCode(PairingCodeResponse produced);

    void setPairingRequest(std::optional<PairingRequest> request);
    void setPairingResponse(std::optional<PairingResponse> response);

    std::shared_ptr<HttpClient> m_client;
    std::shared_ptr<PreferenceStore> m_preferences;
    std::shared_ptr<DeviceRepository> m_devices;
    std::shared_ptr<UserRepository> m_users;
    std::shared_ptr<MqttSettingsRepository> m_mqttSettings;
    std::shared_ptr<NotificationsRepository> m_notifications;
    ProviderSource m_providerSource;

    // Counts runs; a start that waited compares its number with this one.
    quint64 m_run = 0;
    State m_state = State::idle;
    // "slave" while producing, "master" while consuming, from the start of the run.
    std::optional<DeviceRole> m_role;
    std::optional<MqttSettings> m_settings;
    std::shared_ptr<Messenger> m_messenger;
    // The code this device handed out and its answer (the account, whose token deletes the code
    // when nobody is signed in), kept until the producer stops.
    std::optional<PairingCodeResponse> m_produced;
    // The answer of the current run's code: the account both sides sign in to.
    std::optional<PairingCodeResponse> m_answer;
    QTimer m_requestTimer;
    // The other device of the run: the one asking (producer) or the one that answered (consumer).
    QString m_peer;
    std::map<QString, QDeadlineTimer> m_declined;
    std::optional<PairingRequest> m_pairingRequest;
    std::optional<PairingResponse> m_pairingResponse;
};
