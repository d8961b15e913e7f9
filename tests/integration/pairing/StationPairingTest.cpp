/*
 * Integration tests drive a station's pairing repository in both roles against a running
 * development backend, a TLS broker and simulated camera unit processes. Each test builds a
 * Station that wires storage, user, device, settings, notifications, MQTT provider and pairing
 * repositories over one HTTP fixture. It then starts a unit process in the opposite role, or
 * forges publications on the group's pairing topic. Outcomes are read from signal spies on the
 * pairing repository, events the unit prints, payloads caught by a raw broker subscriber, and the
 * backend's control endpoints. The shared AccountStack is started once in initTestCase and stopped
 * in cleanupTestCase, and each Station stops both pairing roles when it is destroyed.
 */
#include "AccountStack.h"
#include "CameraUnitProcess.h"
#include "HttpFixture.h"

#include "backend/repository/DeviceRepositoryImpl.h"
#include "backend/repository/MqttSettingsRepositoryImpl.h"
#include "backend/repository/NotificationsRepositoryImpl.h"
#include "backend/repository/ServerSettingsRepositoryImpl.h"
#include "backend/storage/PreferenceKeys.h"
#include "core/exceptions/NoInternetException.h"
#include "features/pairing/PairingRepositoryImpl.h"
#include "features/pairing/ProducePairingCodeUseCase.h"
#include "messaging/MqttPayloadCodec.h"
#include "messaging/MqttProviderImpl.h"
#include "ui/dialogs/ErrorMessage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

namespace {

using Event = CameraUnitProcess::Event;

// Upper bound in milliseconds for every wait on a unit event, a signal count or a polled
// condition.
constexpr int kWaitMs = 20000;
// Used both when the control endpoint creates an account and when the station logs in to it, so
// the two must stay equal.
const QString kPassword = QStringLiteral("Secret-pass-1");
// Name every unit is started with; tests compare it with the device name the station receives in
// requests and responses, and with the logged response line.
const QString kUnitName = QStringLiteral("Nursery phone");

// Lets station values be compared with strings read from nlohmann JSON envelopes.
std::string text(const QString& value)
{
    return value.toStdString();
}

// A key the event lacks reads as an empty string, so a default Event from a timed-out wait yields
// empty fields and fails the later comparisons instead of throwing.
QString field(const Event& event, const char* key)
{
    return QString::fromStdString(event.value(key, ""));
}

// A push token as the push channel would have handed it to this installation.
QString pushTokenFor(const QString& deviceId)
{
    // Deriving the token from the device id keeps it distinct per station, which lets the push
    // registration check match the token to its own device and account.
    return QStringLiteral("push-token-") + deviceId;
}

// A notifications repository whose backend call always fails, as when the backend is unreachable.
class FailingNotificationsRepository : public NotificationsRepository {
public:
    // Fails on every call without counting it; only updateFCMToken calls are counted.
    QCoro::Task<Result<void>> setFirstToken(QString) override
    {
        co_return Result<void>::failure(std::make_shared<NoInternetException>());
    }
    QCoro::Task<Result<void>> updateFCMToken(QString) override
    {
        // Counted before failing, so the push token test can require exactly one attempt.
        ++calls;
        co_return Result<void>::failure(std::make_shared<NoInternetException>(QStringLiteral("push backend down")));
    }
    int calls = 0;
};

} // namespace

// One station as start-up wires its pairing: a preference store of its own, the repositories
// against the development backend, and a broker connection of its own. The device registers at once.
struct Station {
    // Repositories are built in dependency order: storage and users before devices, both settings
    // repositories before MQTT settings, and all of them before the pairing repository and the use
    // case that take them. An empty notificationsOverride selects the real backend implementation.
    // The lambda copies the shared provider, so pairing uses the very provider whose topics and
    // connection state the tests inspect.
    explicit Station(
        const DevBackendProcess& backend, std::shared_ptr<NotificationsRepository> notificationsOverride = {})
        : http(backend.baseUrl().toString())
    {
        storage = std::make_shared<StorageRepositoryImpl>(http.store);
        users = std::make_shared<UserRepositoryImpl>(
            http.client, storage, http.store, std::make_shared<PushChannel>());
        devices = std::make_shared<DeviceRepositoryImpl>(http.client, http.store);
        const auto serverSettings = std::make_shared<ServerSettingsRepositoryImpl>(http.client, http.store);
        const auto mqttSettings = std::make_shared<MqttSettingsRepositoryImpl>(devices, serverSettings);
        notifications = notificationsOverride ? notificationsOverride
                                              : std::make_shared<NotificationsRepositoryImpl>(http.client, http.store);
        provider = std::make_shared<MqttProviderImpl>();
        pairing = std::make_shared<PairingRepositoryImpl>(http.client, http.store, devices, users, mqttSettings,
            notifications, [provider = provider] { return provider; });
        produceCode = std::make_shared<ProducePairingCodeUseCase>(devices, storage, pairing);
        // Blocks until the device id and info are read; an absent id becomes an empty string.
        deviceId = QCoro::waitFor(devices->getDeviceId()).value().value_or(QString());
        deviceName = QCoro::waitFor(devices->getDeviceInfo()).value()->name;
    }
    // Stops the consumer role, then the producer role, waiting for each and ignoring their
    // results, so a test that leaves either role running still tears it down.
    ~Station()
    {
        QCoro::waitFor(pairing->stopPairingAsConsumer());
        QCoro::waitFor(pairing->stopPairingAsProducer());
    }

    std::optional<UserResponse> storedUser()
    {
        // Blocks on the stored user; no stored user comes back as nullopt.
        return QCoro::waitFor(storage->getUser()).value().value_or(std::nullopt);
    }
    bool listensOn(const QString& groupId) const
    {
        // Uses the same topic format as topicOf in the test class; the two have to agree for
        // listensOn to see the subscription.
        return provider->subscribedTopics().contains(QStringLiteral("wimsy3/%1/pairing").arg(groupId));
    }

    // Declared first, so it is destroyed after every repository that holds its client or store.
    HttpFixture http;
    std::shared_ptr<StorageRepositoryImpl> storage;
    std::shared_ptr<UserRepositoryImpl> users;
    std::shared_ptr<DeviceRepositoryImpl> devices;
    // Held as the base type so a FailingNotificationsRepository can stand in for the real one.
    std::shared_ptr<NotificationsRepository> notifications;
    std::shared_ptr<MqttProviderImpl> provider;
    std::shared_ptr<PairingRepositoryImpl> pairing;
    std::shared_ptr<ProducePairingCodeUseCase> produceCode;
    QString deviceId;
    QString deviceName;
};

// The station's pairing repository in both roles against the development backend over HTTPS,
// mosquitto over TLS and simulated camera units (or publications forged with mosquitto_pub).
class StationPairingTest : public QObject {
    Q_OBJECT
private:
    // Each test's station is a new device, so two failed codes of one device are its own.
    AccountStack m_stack { { QStringLiteral("--pairing-max-failures"), QStringLiteral("2") } };

    DevBackendProcess& backend() const { return m_stack.backend(); }
    TestHttpClient control() const { return m_stack.control(); }
    // The per-group pairing topic that both forge and the raw subscribers use.
    QString topicOf(const QString& groupId) const { return QStringLiteral("wimsy3/%1/pairing").arg(groupId); }

    std::unique_ptr<CameraUnitProcess> startUnit(const QStringList& pairing) const
    {
        // Every unit gets the stack's arguments for kUnitName, then the script flags, then the
        // role-specific pairing arguments.
        return std::make_unique<CameraUnitProcess>(m_stack.unitArguments(kUnitName)
            + QStringList { QStringLiteral("--script"), QStringLiteral("--end-with-input") } + pairing);
    }
    // A unit that hands out a code and answers as told ("accept", "decline" or "script").
    std::unique_ptr<CameraUnitProcess> startProducerUnit(const QString& answer) const
    {
        // The answer is passed through unchanged as the unit's --pairing-answer value.
        return startUnit({ QStringLiteral("--pairing-role"), QStringLiteral("producer"),
            QStringLiteral("--pairing-answer"), answer });
    }
    std::unique_ptr<CameraUnitProcess> startConsumerUnit(const QString& code) const
    {
        // A consumer unit is given the station's code up front through --pairing-code.
        return startUnit(
            { QStringLiteral("--pairing-role"), QStringLiteral("consumer"), QStringLiteral("--pairing-code"), code });
    }
    // Waits for the named event and returns the earliest one the unit printed with that name. On
    // timeout it returns a default Event, so field() reads empty and the caller's comparison
    // fails; find_if is dereferenced only after waitForEvent has reported the event.
    static Event first(CameraUnitProcess& unit, const char* name, int timeoutMs = kWaitMs)
    {
        if (!unit.waitForEvent(name, timeoutMs))
            return Event();
        const auto& all = unit.events();
        return *std::find_if(all.begin(), all.end(), CameraUnitProcess::named(name));
    }

    // A pairing publication as any client on the broker may send it: envelope, data first.
    bool forge(const QString& groupId, const QString& sender, const QString& subtype,
        std::optional<QString> dataText = std::nullopt) const
    {
        // The envelope carries the sender (which may be an empty string), the current time in
        // milliseconds since the epoch, type "pairing" and the subtype; dataText stays out of it
        // when nullopt.
        const Message envelope { sender, QDateTime::currentMSecsSinceEpoch(), QStringLiteral("pairing"), subtype };
        QString error;
        // Published through the stack's broker helper rather than the station's provider, so it
        // arrives like any other client's message; on failure the error text is logged and false
        // is returned for the caller's QVERIFY.
        const bool sent = m_stack.broker().publish(
            topicOf(groupId), MqttPayloadCodec::encode(MqttPayloadCodec::publicationText(envelope, dataText)), &error);
        if (!sent)
            qWarning() << error;
        return sent;
    }
    static QString requestData(const QString& deviceName)
    {
        // Version "1.3" and platform "android" are fixed; the producer test checks the platform
        // the station records.
        return PairingRequest { deviceName, QStringLiteral("1.3"), QStringLiteral("android") }.toJson();
    }
    static QString responseData(const QString& deviceName, bool accepted)
    {
        return PairingResponse { deviceName, QStringLiteral("1.3"), QStringLiteral("android"), accepted }.toJson();
    }

    // Creates the account through the control endpoint, then logs in with the station's device id.
    // The creation reply is not checked: only the login result decides, giving the account's group
    // id or an empty string.
    QString signIn(Station& station, const QString& email) const
    {
        control().post(backend().controlUrl(QStringLiteral("accounts")),
            QJsonDocument(QJsonObject { { QStringLiteral("email"), email }, { QStringLiteral("password"), kPassword } })
                .toJson());
        const auto signedIn = QCoro::waitFor(station.users->login(station.deviceId, email, kPassword));
        return signedIn.isSuccess() ? signedIn.value()->groupUUID : QString();
    }
    TestHttpClient::Reply consume(const QString& deviceId, const QString& code) const
    {
        // Consumes a code through the public API with the API key, as another device would; after
        // a code is deleted the tests expect status 404 with errorCode 21.
        return control().post(backend().apiUrl(QStringLiteral("pairing_codes/consume")),
            QJsonDocument(QJsonObject { { QStringLiteral("deviceUUID"), deviceId }, { QStringLiteral("code"), code } })
                .toJson(),
            TestHttpClient::apiKey(backend().apiKey()));
    }
    // A subscriber that is still waiting for publications is ended; what it printed stays readable.
    static void stopSubscriber(QProcess& subscriber)
    {
        subscriber.terminate();
        // Waits at most three seconds for the subscriber to exit.
        subscriber.waitForFinished(3000);
    }
    QJsonArray backendRequests() const
    {
        // Requests the backend has recorded; stopDuringAPendingProducerStartDeletesTheCode clears
        // the record first so only its own requests remain.
        return control().get(backend().controlUrl(QStringLiteral("requests"))).json().array();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Fails the whole run at once, naming the expected path, when the unit executable is
        // absent.
        QVERIFY2(
            QFileInfo::exists(CameraUnitProcess::executablePath()), qPrintable(CameraUnitProcess::executablePath()));
        QString error;
        QVERIFY2(m_stack.start(&error), qPrintable(error));
        // Exported after the stack starts, so the station code sees the running services.
        m_stack.exportStationEnvironment();
    }
    // The stack's stop result is verified, so a failed shutdown is reported.
    void cleanupTestCase() { QVERIFY(m_stack.stop()); }

    // Station consumer, unit producer, accepted: the station signs in to the unit's account once,
    // and the unit is paired with the station.
    void consumerJoinsTheProducersAccount()
    {
        // The unit produces the code and accepts any request; its pairingCode event carries both
        // the code and the group the station will join.
        auto unit = startProducerUnit(QStringLiteral("accept"));
        const Event shown = first(*unit, "pairingCode");
        const QString code = field(shown, "code");
        const QString groupId = field(shown, "groupId");
        QVERIFY(!code.isEmpty());

        Station station(backend());
        // The push token is stored before pairing starts so the pairing run can find and send it.
        QCoro::waitFor(station.http.store->setString(PreferenceKeys::fcmToken, pushTokenFor(station.deviceId)));
        // authEvent fires when the station signs in to the joined account; its count is the number
        // of completed pairings.
        QSignalSpy signedIn(station.pairing.get(), &PairingRepository::authEvent);
        const Result<void> started = QCoro::waitFor(station.pairing->startPairingAsConsumer(code));
        QVERIFY2(started.isSuccess(), qPrintable(started.exceptionText()));

        QTRY_COMPARE_WITH_TIMEOUT(signedIn.count(), 1, kWaitMs);
        const Event paired = first(*unit, "paired");
        // The unit reports its peer and the request's fields as the station's own device id and
        // name, which shows the request came from this station.
        QCOMPARE(field(paired, "peer"), station.deviceId);
        const Event request = first(*unit, "pairingRequest");
        QCOMPARE(field(request, "peer"), station.deviceId);
        QCOMPARE(field(request, "deviceName"), station.deviceName);

        const std::optional<UserResponse> user = station.storedUser();
        QVERIFY(user.has_value());
        // The stored user belongs to the unit's group, so the station joined the producer's
        // account rather than making its own.
        QCOMPARE(user->groupUUID, groupId);
        QCOMPARE(ServiceRegistry::instance().userId(), std::optional<QString>(user->appUserUUID));
        // After an accepted response the repository holds no pairing response.
        QVERIFY(!station.pairing->pairingResponse().has_value());
        // The station's own acknowledgement comes back on the topic and must not finish again.
        QTest::qWait(1500);
        // Still exactly one sign-in after the 1.5 second wait.
        QCOMPARE(signedIn.count(), 1);

        // Neither the code nor the account's tokens reach the log.
        QVERIFY(!station.http.logs->contains(code));
        QVERIFY(!station.http.logs->contains(user->token.accessToken));
        QVERIFY(!station.http.logs->contains(user->token.refreshToken));
        QVERIFY(station.http.logs->contains(QStringLiteral("Recieved pairing response from ") + kUnitName
            + QStringLiteral(" confirmed: true platform android")));
        // The unit goes on as a unit of the account.
        QVERIFY(unit->waitForEvent("ready"));
    }

    // Declined: the refusal is held until the run stops, and no request follows the response.
    void declinedConsumerHoldsTheRefusalAndStopsAsking()
    {
        // Declining unit; a raw subscriber on the group's topic is started and confirmed
        // subscribed before the station starts, so it sees the station's first request.
        auto unit = startProducerUnit(QStringLiteral("decline"));
        const Event shown = first(*unit, "pairingCode");
        const QString code = field(shown, "code");
        const QString groupId = field(shown, "groupId");
        auto raw = m_stack.broker().startSubscriber(topicOf(groupId), 100);
        QVERIFY(MosquittoProcess::waitForSubscribed(*raw));

        Station station(backend());
        QSignalSpy signedIn(station.pairing.get(), &PairingRepository::authEvent);
        QVERIFY(QCoro::waitFor(station.pairing->startPairingAsConsumer(code)).isSuccess());
        // The refusal is kept as a response whose accepted flag is false, with the unit's device
        // name.
        QTRY_VERIFY_WITH_TIMEOUT(station.pairing->pairingResponse().has_value(), kWaitMs);
        QCOMPARE(station.pairing->pairingResponse()->accepted, false);
        QCOMPARE(station.pairing->pairingResponse()->deviceName, kUnitName);

        // Two more request intervals: still refused, nothing more asked.
        QTest::qWait(2 * PairingRepositoryImpl::requestIntervalMs + 1000);
        // Still held after two more request intervals; no sign-in and no stored user follow a
        // refusal.
        QVERIFY(station.pairing->pairingResponse().has_value());
        QCOMPARE(signedIn.count(), 0);
        QCOMPARE(station.storedUser(), std::nullopt);

        stopSubscriber(*raw);
        // Payloads are read after the subscriber is ended, from what it printed.
        const auto received = MosquittoProcess::waitForPayloads(*raw, 3000);
        qsizetype response = -1;
        int requestsAfter = 0;
        int requestsBefore = 0;
        for (qsizetype i = 0; i < received.size(); ++i) {
            // Parsing with exceptions off turns a malformed payload into a non-object, which the
            // QVERIFY that follows fails on.
            const auto envelope = nlohmann::ordered_json::parse(received[i].payload.toStdString(), nullptr, false);
            QVERIFY(envelope.is_object());
            const std::string subtype = envelope.value("subtype", "");
            const std::string sender = envelope.value("sender", "");
            // response holds the index of the first response; each request from the station counts
            // as before or after it. For payloads request, request, response, the index is 2,
            // requestsBefore is 2 and requestsAfter is 0.
            if (subtype == "response" && response < 0)
                response = i;
            if (subtype == "request" && sender == text(station.deviceId))
                (response < 0 ? requestsBefore : requestsAfter) += 1;
        }
        // At least one request preceded the response and none came after it.
        QVERIFY(response >= 0);
        QVERIFY(requestsBefore >= 1);
        QCOMPARE(requestsAfter, 0);

        QVERIFY(QCoro::waitFor(station.pairing->stopPairingAsConsumer()).isSuccess());
        // Stopping the consumer clears the held refusal.
        QVERIFY(!station.pairing->pairingResponse().has_value());
    }

    // Station producer, unit consumer: the request is shown once though repeated; confirmed, both
    // finish; the push token stored before goes to the backend for the paired account; once the run
    // stops the code is gone. Signed in before, or not (then the backend made a new account).
    void producerPairsAUnitConsumer_data()
    {
        // Each row runs the producer test once, signed in beforehand or not.
        QTest::addColumn<bool>("signedInBefore");
        QTest::newRow("signed in") << true;
        QTest::newRow("not signed in") << false;
    }
    void producerPairsAUnitConsumer()
    {
        QFETCH(bool, signedInBefore);
        Station station(backend());
        QString accountGroup;
        if (signedInBefore) {
            // The first eight characters of the device id keep the email distinct per run.
            accountGroup = signIn(station, QStringLiteral("producer-%1@example.org").arg(station.deviceId.left(8)));
            QVERIFY(!accountGroup.isEmpty());
        }
        const QString pushToken = pushTokenFor(station.deviceId);
        // The push token is stored before the code is produced, so it can be sent for whichever
        // account the pairing ends in.
        QCoro::waitFor(station.http.store->setString(PreferenceKeys::fcmToken, pushToken));
        // pairingRequestChanged counts how often a request is shown to the user.
        QSignalSpy asked(station.pairing.get(), &PairingRepository::pairingRequestChanged);
        QSignalSpy signedIn(station.pairing.get(), &PairingRepository::authEvent);

        // The code comes through the use case, is five characters long and is the code the
        // repository then holds.
        const Result<QString> code = QCoro::waitFor(station.produceCode->execute());
        QVERIFY2(code.isSuccess(), qPrintable(code.exceptionText()));
        QCOMPARE(code.value()->size(), 5);
        QCOMPARE(station.pairing->pairingCode(), code.value());
        QVERIFY(QCoro::waitFor(station.pairing->startPairingAsProducer()).isSuccess());

        auto unit = startConsumerUnit(*code.value());
        // A signed-in station must hand out its own account's group; otherwise the group comes
        // from the account the backend made with the code.
        const Event registered = first(*unit, "registered");
        const QString groupId = field(registered, "groupId");
        if (signedInBefore)
            QCOMPARE(groupId, accountGroup);
        QTRY_VERIFY_WITH_TIMEOUT(station.pairing->pairingRequest().has_value(), kWaitMs);
        QCOMPARE(station.pairing->pairingRequest()->deviceName, kUnitName);
        QCOMPARE(station.pairing->pairingRequest()->platform, QStringLiteral("android"));
        // The unit repeats its request while the question waits: it is shown once.
        const auto requestSent = [](const Event& event) {
            return event.value("event", "") == "published" && event.value("subtype", "") == "request";
        };
        // Waits until the unit has sent at least three requests, then checks that the request was
        // still shown only once.
        QTRY_VERIFY_WITH_TIMEOUT(unit->count(requestSent) >= 3, kWaitMs);
        QCOMPARE(asked.count(), 1);

        // Confirming completes the run: the station signs in, the unit reports the station as its
        // peer, and the held request is cleared.
        station.pairing->confirmPairing();
        QTRY_COMPARE_WITH_TIMEOUT(signedIn.count(), 1, kWaitMs);
        QCOMPARE(field(first(*unit, "paired"), "peer"), station.deviceId);
        QVERIFY(!station.pairing->pairingRequest().has_value());
        const std::optional<UserResponse> user = station.storedUser();
        QVERIFY(user.has_value());
        // The stored user is in the group the unit registered in.
        QCOMPARE(user->groupUUID, groupId);

        // The push token reached the backend for the paired account.
        const QJsonArray tokens = control()
                                      .get(backend().controlUrl(QStringLiteral("push_registrations")))
                                      .json()
                                      .object()
                                      .value(QStringLiteral("pushTokens"))
                                      .toArray();
        // A registration counts only when device, user and token all match; on failure the whole
        // array is printed.
        const bool tokenRegistered = std::any_of(tokens.begin(), tokens.end(), [&](const QJsonValue& entry) {
            const QJsonObject token = entry.toObject();
            return token.value(QStringLiteral("deviceUUID")).toString() == station.deviceId
                && token.value(QStringLiteral("userUUID")).toString() == user->appUserUUID
                && token.value(QStringLiteral("fcmToken")).toString() == pushToken;
        });
        QVERIFY2(tokenRegistered, QJsonDocument(tokens).toJson().constData());

        // The screen closes: the code is gone.
        const Result<void> stopped = QCoro::waitFor(station.pairing->stopPairingAsProducer());
        QVERIFY2(stopped.isSuccess(), qPrintable(stopped.exceptionText()));
        // Stopping the producer after success still deletes the code: consuming it gives 404 with
        // errorCode 21, and the code never appears in the log.
        const auto consumed = consume(station.deviceId, *code.value());
        QCOMPARE(consumed.status, 404);
        QCOMPARE(consumed.json().object().value(QStringLiteral("errorCode")).toInt(), 21);
        QVERIFY(!station.http.logs->contains(*code.value()));
        // The unit goes on as a unit of the account.
        QVERIFY(unit->waitForEvent("ready"));
    }

    // A producer whose screen closes before anybody joined deletes its code, with the code's own
    // account when nobody is signed in on it.
    void closingTheProducerDeletesTheCode_data()
    {
        // Each row runs the close test once, signed in beforehand or not.
        QTest::addColumn<bool>("signedInBefore");
        QTest::newRow("signed in") << true;
        QTest::newRow("not signed in") << false;
    }
    void closingTheProducerDeletesTheCode()
    {
        QFETCH(bool, signedInBefore);
        Station station(backend());
        if (signedInBefore)
            QVERIFY(!signIn(station, QStringLiteral("closer-%1@example.org").arg(station.deviceId.left(8))).isEmpty());
        const Result<QString> code = QCoro::waitFor(station.produceCode->execute());
        QVERIFY2(code.isSuccess(), qPrintable(code.exceptionText()));
        QVERIFY(QCoro::waitFor(station.pairing->startPairingAsProducer()).isSuccess());
        // Producing a code stores a user only when one was signed in before.
        QCOMPARE(station.storedUser().has_value(), signedInBefore);

        const Result<void> stopped = QCoro::waitFor(station.pairing->stopPairingAsProducer());
        QVERIFY2(stopped.isSuccess(), qPrintable(stopped.exceptionText()));
        // The held code is cleared by the stop, and the backend no longer accepts it.
        QCOMPARE(station.pairing->pairingCode(), std::nullopt);
        const auto consumed = consume(station.deviceId, *code.value());
        QCOMPARE(consumed.status, 404);
        QCOMPARE(consumed.json().object().value(QStringLiteral("errorCode")).toInt(), 21);
        // Starting again without a new code is refused.
        const Result<void> restarted = QCoro::waitFor(station.pairing->startPairingAsProducer());
        // Without a new code, starting as producer again fails with MqttDisconnectedException.
        QVERIFY(!restarted.isSuccess());
        QCOMPARE(QString::fromLatin1(restarted.exception()->className()), QStringLiteral("MqttDisconnectedException"));
    }

    // Stray and forged publications on the pairing topic change nothing; the run then goes on as
    // it would have without them.
    void strayMessagesChangeNothing_data()
    {
        // Each row names the station's role, the stage the run is brought to before the stray
        // message, and that message's sender and subtype.
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("stage");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("subtype");
        // "self" is the station's own id, "" no sender at all.
        QTest::newRow("producer: own request echo") << "producer"
                                                    << "waiting"
                                                    << "self"
                                                    << "request";
        QTest::newRow("producer: request without sender") << "producer"
                                                          << "waiting"
                                                          << ""
                                                          << "request";
        // The "asked" stage means peer-a's request is already shown, so a second requester must be
        // ignored.
        QTest::newRow("producer: second requester while one is pending") << "producer"
                                                                         << "asked"
                                                                         << "peer-b"
                                                                         << "request";
        QTest::newRow("producer: ack before confirming") << "producer"
                                                         << "asked"
                                                         << "peer-a"
                                                         << "responseack";
        // "confirmed" means the station has already confirmed peer-a, so only peer-a's
        // acknowledgement may finish the run.
        QTest::newRow("producer: ack of a third device after confirming") << "producer"
                                                                          << "confirmed"
                                                                          << "peer-c"
                                                                          << "responseack";
        QTest::newRow("producer: own ack echo after confirming") << "producer"
                                                                 << "confirmed"
                                                                 << "self"
                                                                 << "responseack";
        // Consumer rows answer the station's requests with forged responses, since the script unit
        // only listens.
        QTest::newRow("consumer: own response echo") << "consumer"
                                                     << "requesting"
                                                     << "self"
                                                     << "response";
        QTest::newRow("consumer: response without sender") << "consumer"
                                                           << "requesting"
                                                           << ""
                                                           << "response";
        // "refused" and "accepted" mean a response from peer-p was already handled.
        QTest::newRow("consumer: second response after a refusal") << "consumer"
                                                                   << "refused"
                                                                   << "peer-q"
                                                                   << "response";
        QTest::newRow("consumer: second response after acceptance") << "consumer"
                                                                    << "accepted"
                                                                    << "peer-p"
                                                                    << "response";
    }
    void strayMessagesChangeNothing()
    {
        QFETCH(QString, role);
        QFETCH(QString, stage);
        QFETCH(QString, sender);
        QFETCH(QString, subtype);

        // Declared before the station, so the station is destroyed and stops its roles while the
        // unit is still running.
        std::unique_ptr<CameraUnitProcess> unit;
        Station station(backend());
        PairingRepositoryImpl& pairing = *station.pairing;
        QSignalSpy asked(&pairing, &PairingRepository::pairingRequestChanged);
        QSignalSpy answered(&pairing, &PairingRepository::pairingResponseChanged);
        QSignalSpy signedIn(&pairing, &PairingRepository::authEvent);
        QString groupId;
        if (role == QLatin1String("producer")) {
            // The producer role calls the repository directly, without a prior user, and takes its
            // group from the user the backend returned with the code.
            const auto produced = QCoro::waitFor(pairing.producePairingCode(station.deviceId, std::nullopt));
            QVERIFY2(produced.isSuccess(), qPrintable(produced.exceptionText()));
            groupId = produced.value()->user.groupUUID;
            QVERIFY(QCoro::waitFor(pairing.startPairingAsProducer()).isSuccess());
        } else {
            // The unit holds the code and only listens: the answers on the topic are forged.
            unit = startProducerUnit(QStringLiteral("script"));
            const Event shown = first(*unit, "pairingCode");
            groupId = field(shown, "groupId");
            QVERIFY(QCoro::waitFor(pairing.startPairingAsConsumer(field(shown, "code"))).isSuccess());
        }
        // Forged messages are sent only once the station is subscribed; earlier ones would not
        // reach it.
        QTRY_VERIFY_WITH_TIMEOUT(station.listensOn(groupId), kWaitMs);

        // Up to the stage.
        if (stage == QLatin1String("asked") || stage == QLatin1String("confirmed")) {
            // "asked" and "confirmed" both begin with peer-a's request being shown.
            QVERIFY(forge(groupId, QStringLiteral("peer-a"), QStringLiteral("request"), requestData("Phone A")));
            QTRY_VERIFY_WITH_TIMEOUT(pairing.pairingRequest().has_value(), kWaitMs);
        }
        if (stage == QLatin1String("confirmed")) {
            pairing.confirmPairing();
            // Gives the confirmation time to go out before the stray message.
            QTest::qWait(300);
        }
        if (stage == QLatin1String("refused") || stage == QLatin1String("accepted")) {
            // The response accepts only in the "accepted" stage; acceptance must lead to one
            // sign-in before the snapshot.
            QVERIFY(forge(groupId, QStringLiteral("peer-p"), QStringLiteral("response"),
                responseData("Phone P", stage == QLatin1String("accepted"))));
            QTRY_VERIFY_WITH_TIMEOUT(answered.count() >= 1, kWaitMs);
            if (stage == QLatin1String("accepted"))
                QTRY_COMPARE_WITH_TIMEOUT(signedIn.count(), 1, kWaitMs);
        }
        // Snapshot of the held request and response and of every spy count; the stray message must
        // leave all of them unchanged.
        const auto requestBefore = pairing.pairingRequest();
        const auto responseBefore = pairing.pairingResponse();
        const int askedBefore = int(asked.count());
        const int answeredBefore = int(answered.count());
        const int signedInBefore = int(signedIn.count());

        // The stray publication.
        const QString from = sender == QLatin1String("self") ? station.deviceId : sender;
        // Requests and responses carry data, and a stray response even accepts; responseack
        // carries none.
        std::optional<QString> data;
        if (subtype == QLatin1String("request"))
            data = requestData(QStringLiteral("Stray"));
        else if (subtype == QLatin1String("response"))
            data = responseData(QStringLiteral("Stray"), true);
        QVERIFY(forge(groupId, from, subtype, data));
        // Gives the station 1.5 seconds to react before the comparisons.
        QTest::qWait(1500);
        QCOMPARE(pairing.pairingRequest(), requestBefore);
        QCOMPARE(pairing.pairingResponse(), responseBefore);
        QCOMPARE(int(asked.count()), askedBefore);
        QCOMPARE(int(answered.count()), answeredBefore);
        QCOMPARE(int(signedIn.count()), signedInBefore);

        // The run goes on with the right messages.
        if (stage == QLatin1String("waiting")) {
            QVERIFY(forge(groupId, QStringLiteral("peer-a"), QStringLiteral("request"), requestData("Phone A")));
            QTRY_VERIFY_WITH_TIMEOUT(pairing.pairingRequest().has_value(), kWaitMs);
        }
        // The producer always finishes with peer-a's acknowledgement; it confirms first unless the
        // stage already did.
        if (role == QLatin1String("producer")) {
            QCOMPARE(pairing.pairingRequest()->deviceName, QStringLiteral("Phone A"));
            if (stage != QLatin1String("confirmed"))
                pairing.confirmPairing();
            QVERIFY(forge(groupId, QStringLiteral("peer-a"), QStringLiteral("responseack")));
            QTRY_COMPARE_WITH_TIMEOUT(signedIn.count(), 1, kWaitMs);
            QVERIFY(station.storedUser().has_value());
        } else if (stage == QLatin1String("requesting")) {
            QVERIFY(
                forge(groupId, QStringLiteral("peer-p"), QStringLiteral("response"), responseData("Phone P", true)));
            QTRY_COMPARE_WITH_TIMEOUT(signedIn.count(), 1, kWaitMs);
        } else if (stage == QLatin1String("refused")) {
            // A refused consumer keeps the first refusal, from Phone P, not the stray acceptance.
            QCOMPARE(pairing.pairingResponse()->deviceName, QStringLiteral("Phone P"));
            QCOMPARE(pairing.pairingResponse()->accepted, false);
        }
        QTest::qWait(1000);
        // After a further second, a refused run has no sign-in and every other run has exactly
        // one.
        QCOMPARE(int(signedIn.count()), stage == QLatin1String("refused") ? 0 : 1);
    }

    // Failures of the backend come back as the backend's text; the station never joins the broker.
    void consumerRestFailuresReadAsTheBackendSaysThem_data()
    {
        // attempts is how many starts are made with the code; message is the backend's text
        // expected from the last one.
        QTest::addColumn<QString>("codeKind");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong code") << "wrong" << 1 << "Pairing code not found.";
        QTest::newRow("expired code") << "expired" << 1 << "Your pairing code has expired.";
        // The stack allows two failures per device, so the third wrong code is refused with the
        // rate limit text.
        QTest::newRow("third wrong code")
            << "wrong" << 3 << "Too many attempts. Please wait a few minutes and try again.";
    }
    void consumerRestFailuresReadAsTheBackendSaysThem()
    {
        QFETCH(QString, codeKind);
        QFETCH(int, attempts);
        QFETCH(QString, message);

        // The "wrong" rows use this fixed code; the "expired" row replaces it with a real code
        // that is then expired.
        QString code = QStringLiteral("99999");
        std::unique_ptr<CameraUnitProcess> unit;
        if (codeKind == QLatin1String("expired")) {
            unit = startProducerUnit(QStringLiteral("script"));
            code = field(first(*unit, "pairingCode"), "code");
            // The control endpoint marks the unit's code as expired and must answer 200.
            QCOMPARE(control()
                         .post(backend().controlUrl(QStringLiteral("pairing_codes/%1/expire").arg(code)), QByteArray())
                         .status,
                200);
        }
        // Watches the pairing topic of every group, so any publication from the station would be
        // caught.
        auto raw = m_stack.broker().startSubscriber(QStringLiteral("wimsy3/+/pairing"), 1);
        QVERIFY(MosquittoProcess::waitForSubscribed(*raw));

        Station station(backend());
        Result<void> started;
        for (int attempt = 1; attempt <= attempts; ++attempt) {
            started = QCoro::waitFor(station.pairing->startPairingAsConsumer(code));
            QVERIFY(!started.isSuccess());
            if (attempt < attempts)
                QCOMPARE(errorMessage(*started.exception()), QStringLiteral("Pairing code not found."));
        }
        QCOMPARE(errorMessage(*started.exception()), message);
        // A failed start leaves the provider without a connection state, and nothing was published
        // on any pairing topic.
        QCOMPARE(station.provider->connectionState(), std::nullopt);
        QCOMPARE(MosquittoProcess::waitForPayloads(*raw, 2000).size(), 0);
        stopSubscriber(*raw);
    }

    // A stop while the start still waits for the backend: the consumer never asks, the producer's
    // code is deleted the moment it arrives.
    void stopDuringAPendingConsumerStartPublishesNothing()
    {
        auto unit = startProducerUnit(QStringLiteral("script"));
        const Event shown = first(*unit, "pairingCode");
        auto raw = m_stack.broker().startSubscriber(topicOf(field(shown, "groupId")), 1);
        QVERIFY(MosquittoProcess::waitForSubscribed(*raw));

        Station station(backend());
        // The start task is held, not awaited, while the stop runs, then awaited afterwards and
        // must fail.
        auto start = station.pairing->startPairingAsConsumer(field(shown, "code"));
        QVERIFY(QCoro::waitFor(station.pairing->stopPairingAsConsumer()).isSuccess());
        QVERIFY(!QCoro::waitFor(std::move(start)).isSuccess());
        QCOMPARE(MosquittoProcess::waitForPayloads(*raw, 5000).size(), 0);
        stopSubscriber(*raw);
        // The unit saw no pairing request and the provider never connected.
        QCOMPARE(unit->count(CameraUnitProcess::named("pairingRequest")), 0);
        QCOMPARE(station.provider->connectionState(), std::nullopt);
    }
    void stopDuringAPendingProducerStartDeletesTheCode()
    {
        Station station(backend());
        // Clears the backend's request record so the scan below sees only this test's requests.
        control().remove(backend().controlUrl(QStringLiteral("requests")));
        // The produce task is held while the producer stop runs; it must then fail and leave no
        // code held.
        auto produce = station.pairing->producePairingCode(station.deviceId, std::nullopt);
        QVERIFY(QCoro::waitFor(station.pairing->stopPairingAsProducer()).isSuccess());
        QVERIFY(!QCoro::waitFor(std::move(produce)).isSuccess());
        QCOMPARE(station.pairing->pairingCode(), std::nullopt);

        QString deletedCode;
        for (const QJsonValue& entry : backendRequests()) {
            const QJsonObject request = entry.toObject();
            const QString path = request.value(QStringLiteral("path")).toString();
            // The generate request must have succeeded; the code it produced is later deleted
            // through a DELETE on pairing_codes, whose query names the code.
            if (path.endsWith(QLatin1String("pairing_codes/generate")))
                QCOMPARE(request.value(QStringLiteral("status")).toInt(), 200);
            if (request.value(QStringLiteral("method")).toString() == QLatin1String("DELETE")
                && path.endsWith(QLatin1String("pairing_codes"))) {
                QCOMPARE(request.value(QStringLiteral("status")).toInt(), 200);
                deletedCode
                    = request.value(QStringLiteral("query")).toObject().value(QStringLiteral("pairingCode")).toString();
            }
        }
        // The deleted code is five characters long and the backend no longer accepts it; the
        // provider never connected.
        QCOMPARE(deletedCode.size(), 5);
        QCOMPARE(consume(station.deviceId, deletedCode).status, 404);
        QVERIFY(station.provider->connectionState() == std::nullopt);
    }

    // Sending the push token fails: the pairing completes all the same, and the failure is logged.
    void failingPushTokenStillCompletesThePairing()
    {
        // The unit accepts, and the station uses a notifications repository that fails every push
        // token update.
        auto unit = startProducerUnit(QStringLiteral("accept"));
        const QString code = field(first(*unit, "pairingCode"), "code");
        const auto failing = std::make_shared<FailingNotificationsRepository>();
        Station station(backend(), failing);
        QCoro::waitFor(station.http.store->setString(PreferenceKeys::fcmToken, pushTokenFor(station.deviceId)));
        QSignalSpy signedIn(station.pairing.get(), &PairingRepository::authEvent);
        QVERIFY(QCoro::waitFor(station.pairing->startPairingAsConsumer(code)).isSuccess());
        QTRY_COMPARE_WITH_TIMEOUT(signedIn.count(), 1, kWaitMs);
        // Exactly one token update was attempted, yet the station signed in, stored its user and
        // paired with the unit.
        QCOMPARE(failing->calls, 1);
        QVERIFY(station.storedUser().has_value());
        QCOMPARE(field(first(*unit, "paired"), "peer"), station.deviceId);
        QVERIFY(unit->waitForEvent("ready"));
        // The failure is logged once, at error level, with the firebase log type and the given
        // message prefix.
        QCOMPARE(station.http.logs->count(
                     LogLevel::error, LogType::firebase, QStringLiteral("Sending the push token failed: ")),
            1);
    }
};

// Runs without a GUI application; the moc include is needed because the Q_OBJECT class is declared
// in this source file.
QTEST_GUILESS_MAIN(StationPairingTest)
#include "StationPairingTest.moc"
