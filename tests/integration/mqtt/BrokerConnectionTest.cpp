/*
 * Integration tests that drive MqttProviderImpl and Messenger against a real mosquitto process
 * over TLS. The broker lives for the whole case, while each test gets a fresh provider in init and
 * drops it in cleanup, with ServiceRegistry reset around both. Tests build Messengers on the
 * shared provider, wait on connectionState or on subscribedTopics, then inject publications
 * through the broker or read them back with a subscriber process. Checks cover byte-exact payloads
 * and topics, the sequence of connectionStateChanged emissions recorded by QSignalSpy, and log
 * lines gathered by LogCapture. init resets the CA file and default-password environment variables
 * each time, so a test that changes them does not affect the next one.
 */
#include "LogCapture.h"
#include "MosquittoProcess.h"

#include "core/ServiceRegistry.h"
#include "messaging/ControlMessage.h"
#include "messaging/InfoMessage.h"
#include "messaging/Messenger.h"
#include "messaging/model/EnableData.h"
#include "messaging/MqttProviderImpl.h"
#include "messaging/RtcMessage.h"
#include "messaging/StatusMessage.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Timeout for every wait here; the broker-restart test allows three times this for the reconnect.
constexpr int kWaitMs = 20000;

// Takes the first argument of each recorded connectionStateChanged emission, in emission order;
// the QVariant conversion relies on the metatype registered in initTestCase.
QList<BrokerConnectionState> states(const QSignalSpy& spy)
{
    QList<BrokerConnectionState> list;
    for (const auto& arguments : spy)
        list.append(arguments.at(0).value<BrokerConnectionState>());
    return list;
}

// Builds a payload shaped like a unit's publication, with keys in the fixed order data, sender,
// timestamp, type, subtype. For example, ("info", "bye") yields
// {"sender":"unit-1",...,"type":"info","subtype":"bye"} with no data key. data is pasted in as raw
// text, so it must already be valid JSON.
QByteArray unitPublication(
    const char* type, const char* subtype, const char* data = nullptr, const char* sender = "unit-1")
{
    QByteArray bytes("{");
    // The trailing comma is always valid because a sender key always follows.
    if (data)
        bytes += QByteArray("\"data\":") + data + ",";
    return bytes + "\"sender\":\"" + sender + "\",\"timestamp\":1700000000000,\"type\":\"" + type + "\",\"subtype\":\""
        + subtype + "\"}";
}

} // namespace

class BrokerConnectionTest : public QObject {
    Q_OBJECT
private:
    // One broker process for the whole case; tests that stop it depend on init to start it again.
    MosquittoProcess m_broker;
    std::unique_ptr<LogCapture> m_logs;
    // Replaced in every init, so no client, subscription or state carries over from one test to
    // the next.
    std::shared_ptr<MqttProviderImpl> m_provider;

    // The station name is fixed. Omitting subjectId gives group-level settings, such as those
    // discovery uses. A password override is how the auth-failure test forces rejected connects.
    MqttSettings settingsFor(const QString& groupId, std::optional<QString> subjectId = std::nullopt,
        std::optional<QString> password = std::nullopt)
    {
        return m_broker.settingsFor(QStringLiteral("station"), groupId, subjectId, password);
    }

    // Subscribing happens asynchronously after the connect, so a test publishes only once this
    // returns true. It fails when any listed topic is still missing after kWaitMs.
    bool waitForTopics(const QStringList& topics)
    {
        return QTest::qWaitFor(
            [&] {
                const QStringList subscribed = m_provider->subscribedTopics();
                return std::all_of(
                    topics.begin(), topics.end(), [&](const QString& t) { return subscribed.contains(t); });
            },
            kWaitMs);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Without this registration, QSignalSpy cannot store BrokerConnectionState arguments, and
        // states() would read empty values.
        qRegisterMetaType<BrokerConnectionState>();
        QString error;
        QVERIFY2(m_broker.start(&error), qPrintable(error));
    }
    void init()
    {
        ServiceRegistry::instance().reset();
        // This must be set before the provider is created below.
        // anUntrustedCertificateNeverConnects unsets it, and this line restores it for the next
        // test.
        qputenv("WIMSY_CA_FILE", m_broker.caFile().toLocal8Bit());
        qunsetenv("WIMSY_MQTT_DEFAULT_PASSWORD");
        // A test that stopped the broker and failed before restarting it would otherwise leave
        // every later test without a broker.
        if (!m_broker.isRunning()) {
            QString error;
            QVERIFY2(m_broker.start(&error), qPrintable(error));
        }
        m_logs = std::make_unique<LogCapture>();
        m_provider = std::make_shared<MqttProviderImpl>();
    }
    void cleanup()
    {
        m_provider.reset();
        ServiceRegistry::instance().reset();
    }
    void cleanupTestCase() { m_broker.stop(); }

    void publishesGoldenBytesOnTheTopicTree()
    {
        // The spy is attached before the Messenger exists, so the initial connecting emission is
        // recorded too.
        QSignalSpy spy(m_provider.get(), &MqttProvider::connectionStateChanged);
        auto session = Messenger::make(settingsFor(QStringLiteral("g1"), QStringLiteral("S")), m_provider);
        QTRY_COMPARE_WITH_TIMEOUT(session->connectionState(), BrokerConnectionState::connected, kWaitMs);
        QCOMPARE(states(spy), (QList { BrokerConnectionState::connecting, BrokerConnectionState::connected }));

        // The subscriber covers the whole group tree and expects exactly four messages. Waiting
        // until it is subscribed keeps the publishes below from arriving before it listens.
        auto subscriber = m_broker.startSubscriber(QStringLiteral("wimsy3/g1/#"), 4);
        QVERIFY(MosquittoProcess::waitForSubscribed(*subscriber));

        // A fixed timestamp makes the payload bytes predictable; it shows up as the millisecond
        // value in every expected payload.
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(1700000000123);
        auto audio = ControlMessage::outgoing(
            ControlMessageSubtype::audio, QStringLiteral("station"), EnableData { true }.toJson());
        audio->timestamp = at;
        session->publish(*audio);
        // A control with no data serializes with no data key at all, as the second expected
        // payload shows.
        auto noData = ControlMessage::outgoing(ControlMessageSubtype::playback, QStringLiteral("station"));
        noData->timestamp = at;
        session->publish(*noData);
        auto camera = ControlMessage::outgoing(ControlMessageSubtype::nextCamera, QStringLiteral("station"),
            QStringLiteral("{\"deviceCameraOrientation\":\"Ř\"}"));
        camera->timestamp = at;
        session->publish(*camera);
        auto sdp = RtcMessage::outgoing(RtcMessageSubtype::sdp, QStringLiteral("station"));
        sdp->timestamp = at;
        // Peer messages go to the group's rtc/<peer> topic, not under the subject, as received[3]
        // checks.
        session->publishPeerMessage(*sdp, QStringLiteral("peer-7"));

        const auto received = MosquittoProcess::waitForPayloads(*subscriber);
        // Payloads are compared in publish order, so the index matches the order of the publish
        // calls above.
        QCOMPARE(received.size(), 4);
        QCOMPARE(received[0].topic, QStringLiteral("wimsy3/g1/S/control/audio"));
        QCOMPARE(received[0].payload,
            QByteArray("{\"data\":{\"enable\":true},\"sender\":\"station\",\"timestamp\":1700000000123,\"type\":"
                       "\"control\",\"subtype\":\"audio\"}"));
        QCOMPARE(received[1].topic, QStringLiteral("wimsy3/g1/S/control/playback"));
        QCOMPARE(received[1].payload,
            QByteArray(
                "{\"sender\":\"station\",\"timestamp\":1700000000123,\"type\":\"control\",\"subtype\":\"playback\"}"));
        QCOMPARE(received[2].topic, QStringLiteral("wimsy3/g1/S/control/nextCamera"));
        QCOMPARE(received[2].payload,
            QByteArray("{\"data\":{\"deviceCameraOrientation\":\"\x58\x01\"},\"sender\":\"station\",\"timestamp\":"
                       "1700000000123,\"type\":\"control\",\"subtype\":\"nextCamera\"}"));
        QCOMPARE(received[3].topic, QStringLiteral("wimsy3/g1/rtc/peer-7"));
        QCOMPARE(received[3].payload,
            QByteArray("{\"sender\":\"station\",\"timestamp\":1700000000123,\"type\":\"rtc\",\"subtype\":\"sdp\"}"));
    }

    void sessionsOfOneGroupShareTheConnectionAndKeepTheirSubjects()
    {
        QSignalSpy spy(m_provider.get(), &MqttProvider::connectionStateChanged);
        auto sessionA = Messenger::make(settingsFor(QStringLiteral("g1"), QStringLiteral("A")), m_provider);
        QTRY_COMPARE_WITH_TIMEOUT(sessionA->connectionState(), BrokerConnectionState::connected, kWaitMs);
        const QString clientId = m_provider->getClientId();
        // The client id is built from the group and the station name, with no subject. That is why
        // a second subject in the same group can reuse this client.
        QCOMPARE(clientId, QStringLiteral("wimsy3-f-1.0.0-g1_station"));
        // A reloaded copy of the same server settings keeps the running client.
        auto sessionB = Messenger::make(settingsFor(QStringLiteral("g1"), QStringLiteral("B")), m_provider);
        // No wait is needed here: sessionB is connected as soon as it is made, and the spy still
        // shows a single connecting/connected pair.
        QCOMPARE(sessionB->connectionState(), BrokerConnectionState::connected);
        QCOMPARE(states(spy), (QList { BrokerConnectionState::connecting, BrokerConnectionState::connected }));

        QObject ownerA, ownerB;
        QList<QString> seenByA, seenByB;
        // Each session subscribes by message type but only to its own subject's topics, so the two
        // lists below stay separate.
        sessionA->subscribe(CoreMessageType::status, &ownerA, [&](const auto& m) { seenByA.append(m->sender); });
        sessionB->subscribe(CoreMessageType::status, &ownerB, [&](const auto& m) { seenByB.append(m->sender); });
        QVERIFY(waitForTopics(
            { QStringLiteral("wimsy3/g1/A/status/battery"), QStringLiteral("wimsy3/g1/B/status/battery") }));

        QString error;
        QVERIFY2(m_broker.publish(QStringLiteral("wimsy3/g1/A/status/battery"),
                     unitPublication("status", "battery", "{\"level\":50,\"state\":\"full\"}", "unit-A"), &error),
            qPrintable(error));
        // The type field is upper-case here, yet B still receives it, as the check below shows.
        QVERIFY2(m_broker.publish(QStringLiteral("wimsy3/g1/B/status/torch"),
                     unitPublication("STATUS", "torch", "{\"value\":1}", "unit-B"), &error),
            qPrintable(error));
        // A's list is checked only after B's message has arrived.
        QTRY_COMPARE_WITH_TIMEOUT(seenByB, QList<QString> { QStringLiteral("unit-B") }, kWaitMs);
        QCOMPARE(seenByA, QList<QString> { QStringLiteral("unit-A") });
    }

    void aNewGroupMakesANewClient()
    {
        QSignalSpy spy(m_provider.get(), &MqttProvider::connectionStateChanged);
        auto first = Messenger::make(settingsFor(QStringLiteral("g1")), m_provider);
        QTRY_COMPARE_WITH_TIMEOUT(first->connectionState(), BrokerConnectionState::connected, kWaitMs);
        auto second = Messenger::make(settingsFor(QStringLiteral("g2")), m_provider);
        // The client id switches to the new group as soon as the second Messenger is made, before
        // the new connect completes.
        QCOMPARE(m_provider->getClientId(), QStringLiteral("wimsy3-f-1.0.0-g2_station"));
        QTRY_COMPARE_WITH_TIMEOUT(second->connectionState(), BrokerConnectionState::connected, kWaitMs);

        // The replaced client's closing must not reach the new connection's state.
        QObject owner;
        int pings = 0;
        second->subscribe(CoreMessageType::info, &owner, [&](const auto&) { ++pings; });
        QVERIFY(waitForTopics({ QStringLiteral("wimsy3/g2/deviceDiscovery") }));
        QVERIFY(m_broker.publish(QStringLiteral("wimsy3/g2/deviceDiscovery"), unitPublication("info", "bye")));
        QTRY_COMPARE_WITH_TIMEOUT(pings, 1, kWaitMs);
        // The old client contributes only disconnecting; no disconnected from it may appear
        // between the new client's states.
        QCOMPARE(states(spy),
            (QList { BrokerConnectionState::connecting, BrokerConnectionState::connected,
                BrokerConnectionState::disconnecting, BrokerConnectionState::connecting,
                BrokerConnectionState::connected }));
    }

    void threeFailedAttemptsEndDisconnected()
    {
        QSignalSpy spy(m_provider.get(), &MqttProvider::connectionStateChanged);
        auto session
            = Messenger::make(settingsFor(QStringLiteral("g1"), std::nullopt, QStringLiteral("wrong")), m_provider);
        // Five emissions are expected: connecting, one faulted per failed attempt, and a final
        // disconnected after the third failure.
        QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 5, kWaitMs);
        QCOMPARE(states(spy),
            (QList { BrokerConnectionState::connecting, BrokerConnectionState::faulted, BrokerConnectionState::faulted,
                BrokerConnectionState::faulted, BrokerConnectionState::disconnected }));
        const QStringList debug = m_logs->messages(LogLevel::debug);
        // Log text is matched verbatim, including the repeated word.
        QVERIFY(debug.contains(QStringLiteral("Failed connection attempt attempt: 1")));
        QVERIFY(debug.contains(QStringLiteral("Failed connection attempt attempt: 3")));
        QCOMPARE(m_logs->messages(LogLevel::error),
            QStringList {
                QStringLiteral("ERROR Mosquitto client connection failed - disconnecting, status is faulted") });
        QCOMPARE(session->connectionState(), BrokerConnectionState::disconnected);
    }

    // The station may drop its connection while a connect is still on its way (sign-out right
    // after start): the provider goes without taking the process with it.
    void aProviderMayGoWhileConnecting()
    {
        // Five rounds repeat the teardown while a connect is in flight; each provider is dropped
        // right after set(), while its state is still connecting.
        for (int round = 0; round < 5; ++round) {
            auto provider = std::make_shared<MqttProviderImpl>();
            QSignalSpy spy(provider.get(), &MqttProvider::connectionStateChanged);
            provider->set(settingsFor(QStringLiteral("g1")));
            QCOMPARE(provider->connectionState(), std::optional(BrokerConnectionState::connecting));
            provider.reset();
        }
        // The shared connection of this case still works afterwards.
        auto session = Messenger::make(settingsFor(QStringLiteral("g1")), m_provider);
        QTRY_COMPARE_WITH_TIMEOUT(session->connectionState(), BrokerConnectionState::connected, kWaitMs);
    }

    void absentPasswordUsesTheDeploymentDefault()
    {
        qputenv("WIMSY_MQTT_DEFAULT_PASSWORD", m_broker.password().toLocal8Bit());
        MqttSettings settings = settingsFor(QStringLiteral("g1"));
        // Copying the server settings means removing the password does not touch the object the
        // broker helper handed out.
        auto server = std::make_shared<ServerSettingsResponse>(*settings.serverSettings);
        server->mqttServer->password.reset();
        settings.serverSettings = server;
        auto session = Messenger::make(settings, m_provider);
        QTRY_COMPARE_WITH_TIMEOUT(session->connectionState(), BrokerConnectionState::connected, kWaitMs);
        // The default password must not appear in any captured debug or error line.
        for (const auto& record : m_logs->messages(LogLevel::debug) + m_logs->messages(LogLevel::error))
            QVERIFY2(!record.contains(m_broker.password()), qPrintable(record));
    }

    void anUntrustedCertificateNeverConnects()
    {
        // With no CA file, the broker's TLS certificate cannot be verified. The expected state
        // sequence is the same as with a wrong password.
        qunsetenv("WIMSY_CA_FILE");
        QSignalSpy spy(m_provider.get(), &MqttProvider::connectionStateChanged);
        auto session = Messenger::make(settingsFor(QStringLiteral("g1")), m_provider);
        // The test waits for disconnected to be the last recorded state, rather than for a fixed
        // count.
        QTRY_VERIFY_WITH_TIMEOUT(!spy.isEmpty() && states(spy).last() == BrokerConnectionState::disconnected, kWaitMs);
        QCOMPARE(states(spy),
            (QList { BrokerConnectionState::connecting, BrokerConnectionState::faulted, BrokerConnectionState::faulted,
                BrokerConnectionState::faulted, BrokerConnectionState::disconnected }));
    }

    void aBrokerRestartResubscribesAndDeliveryResumes()
    {
        auto discovery = Messenger::make(settingsFor(QStringLiteral("g1")), m_provider);
        QObject owner;
        QStringList seen;
        discovery->subscribe(CoreMessageType::info, &owner, [&](const auto& m) { seen.append(m->subtypeName()); });
        QTRY_COMPARE_WITH_TIMEOUT(discovery->connectionState(), BrokerConnectionState::connected, kWaitMs);
        QVERIFY(waitForTopics({ QStringLiteral("wimsy3/g1/deviceDiscovery") }));

        // The spy is attached after the connection is up, so the first state it records is the
        // drop caused by stopping the broker.
        QSignalSpy spy(m_provider.get(), &MqttProvider::connectionStateChanged);
        m_broker.stop();
        QTRY_VERIFY_WITH_TIMEOUT(states(spy).contains(BrokerConnectionState::connecting), kWaitMs);
        QCOMPARE(states(spy).first(), BrokerConnectionState::disconnected);
        // Subscriptions are cleared on disconnect, so the topic check after the restart proves
        // that a resubscription happened.
        QVERIFY(m_provider->subscribedTopics().isEmpty());
        QString error;
        QVERIFY2(m_broker.start(&error), qPrintable(error));
        // The reconnect is driven by the provider itself once the broker is back, so this wait is
        // longer than the others.
        QTRY_COMPARE_WITH_TIMEOUT(discovery->connectionState(), BrokerConnectionState::connected, 3 * kWaitMs);
        QVERIFY(m_logs->messages(LogLevel::debug).contains(QStringLiteral("Auto Reconnect Done")));
        QVERIFY(waitForTopics({ QStringLiteral("wimsy3/g1/deviceDiscovery") }));
        QVERIFY(m_broker.publish(QStringLiteral("wimsy3/g1/deviceDiscovery"), unitPublication("info", "bye")));
        QTRY_COMPARE_WITH_TIMEOUT(seen, QStringList { QStringLiteral("bye") }, kWaitMs);
    }

    void aSharedTopicStaysWhileAMessengerNeedsIt()
    {
        auto discovery = Messenger::make(settingsFor(QStringLiteral("g1")), m_provider);
        auto session = Messenger::make(settingsFor(QStringLiteral("g1"), QStringLiteral("A")), m_provider);
        QObject discoverer, subjectSession;
        int discovered = 0;
        discovery->subscribe(CoreMessageType::info, &discoverer, [&](const auto&) { ++discovered; });
        session->subscribe(CoreMessageType::info, &subjectSession, [](const auto&) {});
        QTRY_COMPARE_WITH_TIMEOUT(discovery->connectionState(), BrokerConnectionState::connected, kWaitMs);
        QVERIFY(waitForTopics({ QStringLiteral("wimsy3/g1/deviceDiscovery") }));
        // The subject session ends; discovery must go on hearing the group.
        session->unsubscribeFromAll();
        QVERIFY(m_broker.publish(QStringLiteral("wimsy3/g1/deviceDiscovery"), unitPublication("info", "bye")));
        QTRY_COMPARE_WITH_TIMEOUT(discovered, 1, kWaitMs);
        QVERIFY(m_provider->subscribedTopics().contains(QStringLiteral("wimsy3/g1/deviceDiscovery")));
        QCOMPARE(m_logs->count(LogLevel::debug, QStringLiteral("Unsubscribe from topic")), 0);
    }

    void malformedPublicationsAreDroppedAndTheConnectionStays()
    {
        auto discovery = Messenger::make(settingsFor(QStringLiteral("g1")), m_provider);
        QObject owner;
        QStringList seen;
        // Calling getPingPongData on every info message would expose ping data that parsed badly;
        // seen records each message the handler is given.
        discovery->subscribe(CoreMessageType::info, &owner, [&](const std::shared_ptr<const BaseMessage>& m) {
            if (const auto* info = dynamic_cast<const InfoMessage*>(m.get()))
                info->getPingPongData();
            seen.append(m->subtypeName());
        });
        QTRY_COMPARE_WITH_TIMEOUT(discovery->connectionState(), BrokerConnectionState::connected, kWaitMs);
        QVERIFY(waitForTopics({ QStringLiteral("wimsy3/g1/deviceDiscovery") }));
        const QString topic = QStringLiteral("wimsy3/g1/deviceDiscovery");
        // Five of these six publications are expected to log the parse error and never reach the
        // handler. Only deviceUpdated is delivered.
        QVERIFY(m_broker.publish(topic, "not json"));
        QVERIFY(m_broker.publish(topic, "{\"sender\":\"u\",\"timestamp\":1,\"type\":\"info\"}"));
        QVERIFY(m_broker.publish(topic, unitPublication("weather", "ping")));
        QVERIFY(m_broker.publish(topic, unitPublication("info", "hello")));
        QVERIFY(m_broker.publish(topic,
            unitPublication("info", "ping",
                "{\"version\":\"1\",\"platform\":\"ios\",\"role\":\"camera\",\"subjectIds\":[],\"deviceName\":"
                "\"x\"}")));
        QVERIFY(m_broker.publish(topic, unitPublication("info", "deviceUpdated")));
        // deviceUpdated is published last, so once it is seen, the parse errors for the earlier
        // publications are expected to be logged.
        QTRY_COMPARE_WITH_TIMEOUT(seen, QStringList { QStringLiteral("deviceUpdated") }, kWaitMs);
        QCOMPARE(m_logs->count(LogLevel::error, QStringLiteral("Failed to parse MQTT message - exception - ")), 5);
        // None of the bad payloads may cost the connection.
        QCOMPARE(discovery->connectionState(), BrokerConnectionState::connected);
    }
};

QTEST_GUILESS_MAIN(BrokerConnectionTest)
#include "BrokerConnectionTest.moc"
