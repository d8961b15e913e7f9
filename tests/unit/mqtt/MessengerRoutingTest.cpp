/*
 * Drives the receive and publish paths of Messenger without a network. MqttProviderImpl is built
 * with no server entry, so no client exists and tests push topic and payload pairs straight into
 * deliver. Each test makes one or more Messengers over the shared provider, subscribes owner
 * objects per message type, and reads what arrived from a Journal or from the captured log.
 * BrokerFactory is checked on its own for the topics each message type listens to and publishes
 * on. The service registry and the log capture are renewed around every test, so no subscription
 * or log line leaks into the next.
 */
#include "LogCapture.h"

#include "core/ServiceRegistry.h"
#include "messaging/BrokerFactory.h"
#include "messaging/ControlMessage.h"
#include "messaging/InfoMessage.h"
#include "messaging/Messenger.h"
#include "messaging/MqttProviderImpl.h"
#include "messaging/MqttSettings.h"
#include "messaging/RtcMessage.h"
#include "messaging/StatusMessage.h"

#include <QtTest>

namespace {

// Prefix of the error line logged when a publication cannot be read or a subscriber throws. The
// full line adds the exception name and text, as aFailingSubscriberDoesNotStopTheOthers shows.
const QString kFailedLine = QStringLiteral("Failed to parse MQTT message - exception - ");

// Device station, version 1.0.0. With a subject id the settings become a master session for that
// subject; without one they give the group-wide discovery messenger, which has no status broker.
MqttSettings settingsFor(const QString& groupId, std::optional<QString> subjectId = std::nullopt)
{
    MqttSettings settings;
    settings.deviceId = QStringLiteral("station");
    settings.groupId = groupId;
    settings.appVersion = QStringLiteral("1.0.0");
    if (subjectId) {
        settings.subjectId = subjectId;
        settings.role = DeviceRole::master;
    }
    return settings;
}

// Builds a payload the way the codec writes it: the raw data JSON first when given, then sender, a
// fixed timestamp of 1700000000000 ms, type and subtype. For example, publication("info", "ping")
// gives {"sender":"unit","timestamp":1700000000000,"type":"info","subtype":"ping"}.
QByteArray publication(const char* type, const char* subtype, const char* data = nullptr, const char* sender = "unit")
{
    QByteArray bytes("{");
    if (data)
        bytes += QByteArray("\"data\":") + data + ",";
    bytes += QByteArray("\"sender\":\"") + sender + "\",\"timestamp\":1700000000000,\"type\":\"" + type
        + "\",\"subtype\":\"" + subtype + "\"}";
    return bytes;
}

// Remembers what reached it, in order, across subscribers.
struct Journal {
    QStringList entries;
    // Each entry reads who:type/subtype, for example first:info/ping. The callback keeps a raw
    // pointer to the Journal, so the Journal must outlive every delivery that can reach it.
    Messenger::Callback record(const QString& who)
    {
        return [this, who](const std::shared_ptr<const BaseMessage>& message) {
            entries.append(who + QLatin1Char(':') + wireName(message->type()) + QLatin1Char('/') + message->subtypeName());
        };
    }
};

} // namespace

class MessengerRoutingTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<LogCapture> m_logs;
    std::shared_ptr<MqttProviderImpl> m_provider;

private Q_SLOTS:
    void init()
    {
        // Cleared before each test so that registrations left by the previous test cannot affect
        // this one.
        ServiceRegistry::instance().reset();
        m_logs = std::make_unique<LogCapture>();
        // No server entry: no client is made, and the receive path is driven directly.
        m_provider = std::make_shared<MqttProviderImpl>();
    }
    void cleanup()
    {
        m_provider.reset();
        ServiceRegistry::instance().reset();
    }

    void topicTreeOfEachBroker_data()
    {
        QTest::addColumn<bool>("withSubject");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("subtopics");
        QTest::addColumn<QString>("subtype");
        QTest::addColumn<QString>("sendTopic");
        // One status topic per status subtype, in WireNames order, under subject S, so a new
        // subtype adds a topic here without a change to the row.
        QStringList status;
        for (const char* subtype : WireNames<StatusMessageSubtype>::names)
            status.append(QStringLiteral("wimsy3/g1/S/status/") + QLatin1String(subtype));
        // The rtc broker listens on the station's own topic but sends to the group's rtc topic.
        QTest::newRow("rtc") << true << "rtc" << QStringList{"wimsy3/g1/rtc/station"} << "sdp" << "wimsy3/g1/rtc";
        QTest::newRow("status") << true << "status" << status << "battery" << "wimsy3/g1/S/status/battery";
        // Control listens only for callToMonitor and takeSnapshot at group level. With a subject
        // it sends under the subject; without one it sends under the group.
        QTest::newRow("control of a subject") << true << "control"
            << QStringList{"wimsy3/g1/control/callToMonitor", "wimsy3/g1/control/takeSnapshot"} << "torch"
            << "wimsy3/g1/S/control/torch";
        QTest::newRow("control without subject") << false << "control"
            << QStringList{"wimsy3/g1/control/callToMonitor", "wimsy3/g1/control/takeSnapshot"} << "callToMonitor"
            << "wimsy3/g1/control/callToMonitor";
        QTest::newRow("info") << false << "info" << QStringList{"wimsy3/g1/deviceDiscovery"} << "ping"
            << "wimsy3/g1/deviceDiscovery";
        QTest::newRow("pairing") << false << "pairing" << QStringList{"wimsy3/g1/pairing"} << "request"
            << "wimsy3/g1/pairing";
    }
    void topicTreeOfEachBroker()
    {
        QFETCH(bool, withSubject);
        QFETCH(QString, type);
        QFETCH(QStringList, subtopics);
        QFETCH(QString, subtype);
        QFETCH(QString, sendTopic);
        const BrokerFactory factory = withSubject
            ? BrokerFactory::makeSubject(QStringLiteral("g1"), QStringLiteral("S"), QStringLiteral("station"))
            : BrokerFactory::make(QStringLiteral("g1"), QStringLiteral("station"));
        QCOMPARE(factory.getGroupPrefix(), QStringLiteral("wimsy3/g1"));
        // fromWireName returns an optional. Each type named in the rows has a broker in the
        // factory chosen for it, so the result is dereferenced without a check.
        const auto broker = factory.createBroker(*fromWireName<CoreMessageType>(type));
        QVERIFY(broker);
        QCOMPARE(broker->allSubtopics(), subtopics);
        QCOMPARE(broker->sendTopic(Message{QStringLiteral("station"), 1, type, subtype}), sendTopic);
        for (const QString& topic : subtopics)
            QVERIFY(broker->isRelated(topic));
    }

    void noStatusBrokerWithoutSubject()
    {
        const BrokerFactory factory = BrokerFactory::make(QStringLiteral("g1"), QStringLiteral("station"));
        QVERIFY(!factory.createBroker(CoreMessageType::status));
        auto discovery = Messenger::make(settingsFor(QStringLiteral("g1")), m_provider);
        QVERIFY(!discovery->broker(CoreMessageType::status));
        QObject owner;
        Journal journal;
        // Subscribing to a type with no broker is accepted, but a status publication then reaches
        // nobody.
        discovery->subscribe(CoreMessageType::status, &owner, journal.record(QStringLiteral("owner")));
        m_provider->deliver(QStringLiteral("wimsy3/g1/S/status/battery"),
                            publication("status", "battery", "{\"level\":1,\"state\":\"full\"}"));
        QVERIFY(journal.entries.isEmpty());
    }

    void relatednessIsTheBrokersOwnTopics_data()
    {
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("delivered");
        // A session for subject A subscribes one owner to four types, so each row expects one
        // delivery or none. Topics of another subject, group or device, and unit control topics
        // the station does not listen to, are dropped.
        QTest::newRow("own subject's status") << "wimsy3/g1/A/status/torch" << publication("status", "torch", "{\"value\":1}") << true;
        QTest::newRow("other subject's status") << "wimsy3/g1/B/status/torch" << publication("status", "torch", "{\"value\":1}") << false;
        QTest::newRow("other group's status") << "wimsy3/g2/A/status/torch" << publication("status", "torch", "{\"value\":1}") << false;
        QTest::newRow("rtc for this station") << "wimsy3/g1/rtc/station" << publication("rtc", "sdp") << true;
        QTest::newRow("rtc for another device") << "wimsy3/g1/rtc/other" << publication("rtc", "sdp") << false;
        QTest::newRow("discovery") << "wimsy3/g1/deviceDiscovery" << publication("info", "bye") << true;
        QTest::newRow("a command to a unit is not for the station") << "wimsy3/g1/A/control/torch" << publication("control", "torch") << false;
        // Envelope type and subtype are matched without regard to case, so STATUS/Battery is still
        // a status delivery.
        QTest::newRow("type STATUS in capitals") << "wimsy3/g1/A/status/battery"
            << publication("STATUS", "Battery", "{\"level\":1,\"state\":\"full\"}") << true;
    }
    void relatednessIsTheBrokersOwnTopics()
    {
        QFETCH(QString, topic);
        QFETCH(QByteArray, payload);
        QFETCH(bool, delivered);
        auto session = Messenger::make(settingsFor(QStringLiteral("g1"), QStringLiteral("A")), m_provider);
        QObject owner;
        Journal journal;
        for (const auto type : {CoreMessageType::rtc, CoreMessageType::status, CoreMessageType::control, CoreMessageType::info})
            session->subscribe(type, &owner, journal.record(QStringLiteral("owner")));
        m_provider->deliver(topic, payload);
        QCOMPARE(journal.entries.size(), delivered ? 1 : 0);
        // Dropping an unrelated topic is silent: no row may log the parse-failure line.
        QCOMPARE(m_logs->count(LogLevel::error, kFailedLine), 0);
    }

    void statusInCapitalsIsRoutedAsStatus()
    {
        auto session = Messenger::make(settingsFor(QStringLiteral("g1"), QStringLiteral("A")), m_provider);
        QObject owner;
        std::shared_ptr<const BaseMessage> received;
        // Keeping the shared_ptr lets the test inspect the message after deliver returns.
        session->subscribe(CoreMessageType::status, &owner, [&](const auto& message) { received = message; });
        m_provider->deliver(QStringLiteral("wimsy3/g1/A/status/battery"),
                            publication("STATUS", "battery", "{\"level\":55,\"state\":\"charging\"}", "unit-1"));
        QVERIFY(received);
        // Status publications arrive as StatusMessage, with sender and timestamp taken from the
        // envelope and the data kept as parsed JSON.
        const auto* status = dynamic_cast<const StatusMessage*>(received.get());
        QVERIFY(status);
        QCOMPARE(status->subtype, StatusMessageSubtype::battery);
        QCOMPARE(status->sender, QStringLiteral("unit-1"));
        QCOMPARE(status->timestamp.toMSecsSinceEpoch(), 1700000000000);
        QCOMPARE(status->json()->dump(), std::string("{\"level\":55,\"state\":\"charging\"}"));
    }

    void subscribersInSubscriptionOrderOnce()
    {
        auto session = Messenger::make(settingsFor(QStringLiteral("g1"), QStringLiteral("A")), m_provider);
        QObject first, second;
        Journal journal;
        session->subscribe(CoreMessageType::info, &second, journal.record(QStringLiteral("second")));
        session->subscribe(CoreMessageType::info, &first, journal.record(QStringLiteral("first")));
        // Owners subscribe again on every connected state; that must not double the delivery.
        session->subscribe(CoreMessageType::info, &second, journal.record(QStringLiteral("second")));
        m_provider->deliver(QStringLiteral("wimsy3/g1/deviceDiscovery"), publication("info", "ping"));
        // second subscribed before first, so delivery follows subscription order. Subscribing
        // again for the same owner and type keeps one entry at its first position.
        QCOMPARE(journal.entries, (QStringList{"second:info/ping", "first:info/ping"}));
    }

    void everyMessengerOfTheConnectionRoutes()
    {
        // Three messengers share one provider. A publication goes to every messenger whose topics
        // match, and in the expected list the messengers come in the order they were made.
        auto sessionA = Messenger::make(settingsFor(QStringLiteral("g1"), QStringLiteral("A")), m_provider);
        auto sessionB = Messenger::make(settingsFor(QStringLiteral("g1"), QStringLiteral("B")), m_provider);
        auto discovery = Messenger::make(settingsFor(QStringLiteral("g1")), m_provider);
        QObject a, b, d;
        Journal journal;
        sessionA->subscribe(CoreMessageType::status, &a, journal.record(QStringLiteral("A")));
        sessionB->subscribe(CoreMessageType::status, &b, journal.record(QStringLiteral("B")));
        sessionA->subscribe(CoreMessageType::info, &a, journal.record(QStringLiteral("A")));
        discovery->subscribe(CoreMessageType::info, &d, journal.record(QStringLiteral("D")));
        // Status for subject A reaches only sessionA; B has a status subscriber but a different
        // subject.
        m_provider->deliver(QStringLiteral("wimsy3/g1/A/status/state"), publication("status", "state", "{\"activity\":\"active\"}"));
        // The discovery topic belongs to both sessionA's and the discovery messenger's info
        // broker. B has no info subscriber, so there are two entries.
        m_provider->deliver(QStringLiteral("wimsy3/g1/deviceDiscovery"), publication("info", "pong"));
        QCOMPARE(journal.entries, (QStringList{"A:status/state", "A:info/pong", "D:info/pong"}));
    }

    void unreadablePublicationsAreDroppedWithTheErrorLine_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("not JSON") << QByteArray("not json at all");
        QTest::newRow("missing envelope key") << QByteArray("{\"sender\":\"u\",\"timestamp\":1,\"type\":\"info\"}");
        QTest::newRow("unknown type") << publication("weather", "ping");
        QTest::newRow("unknown subtype") << publication("info", "hello");
        // camera is not a DeviceRole name, so the envelope decodes, but reading the device data
        // inside the callback throws.
        QTest::newRow("unreadable record") << publication("info", "ping", "{\"role\":\"camera\"}");
    }
    void unreadablePublicationsAreDroppedWithTheErrorLine()
    {
        QFETCH(QByteArray, payload);
        auto discovery = Messenger::make(settingsFor(QStringLiteral("g1")), m_provider);
        QObject owner;
        int delivered = 0;
        // getPingPongData runs before the count, so a throw leaves delivered at 0. The messenger
        // must catch that throw and log it as one error line.
        discovery->subscribe(CoreMessageType::info, &owner, [&](const std::shared_ptr<const BaseMessage>& message) {
            // As discovery does: a ping's device data must be readable.
            if (const auto* info = dynamic_cast<const InfoMessage*>(message.get()))
                info->getPingPongData();
            ++delivered;
        });
        m_provider->deliver(QStringLiteral("wimsy3/g1/deviceDiscovery"), payload);
        QCOMPARE(delivered, 0);
        QCOMPARE(m_logs->count(LogLevel::error, kFailedLine), 1);
        // The next good publication is handled as usual.
        m_provider->deliver(QStringLiteral("wimsy3/g1/deviceDiscovery"), publication("info", "deviceUpdated"));
        QCOMPARE(delivered, 1);
    }

    void aFailingSubscriberDoesNotStopTheOthers()
    {
        auto sessionA = Messenger::make(settingsFor(QStringLiteral("g1"), QStringLiteral("A")), m_provider);
        auto discovery = Messenger::make(settingsFor(QStringLiteral("g1")), m_provider);
        QObject broken, healthy, other;
        Journal journal;
        // The throwing owner subscribes first; the rest of this messenger's subscribers and the
        // other messenger must still run.
        sessionA->subscribe(CoreMessageType::info, &broken, [](const auto&) {
            throw UnreadablePayloadException(QStringLiteral("subscriber could not read it"));
        });
        sessionA->subscribe(CoreMessageType::info, &healthy, journal.record(QStringLiteral("healthy")));
        discovery->subscribe(CoreMessageType::info, &other, journal.record(QStringLiteral("other")));
        m_provider->deliver(QStringLiteral("wimsy3/g1/deviceDiscovery"), publication("info", "ping"));
        QCOMPARE(journal.entries, (QStringList{"healthy:info/ping", "other:info/ping"}));
        // Exactly one error line, built from kFailedLine, the exception class name and its text.
        QCOMPARE(m_logs->messages(LogLevel::error),
                 QStringList{kFailedLine + QStringLiteral("UnreadablePayloadException: subscriber could not read it")});
    }

    void aCallbackMayUnsubscribeDuringDelivery()
    {
        auto session = Messenger::make(settingsFor(QStringLiteral("g1"), QStringLiteral("A")), m_provider);
        QObject first, second;
        Journal journal;
        session->subscribe(CoreMessageType::info, &first, [&](const auto& message) {
            // journal.record builds a fresh callback on each call; calling it at once logs this
            // delivery under first.
            journal.record(QStringLiteral("first"))(message);
            session->unsubscribe(CoreMessageType::info, &second);
            session->unsubscribe(CoreMessageType::info, &first);
        });
        session->subscribe(CoreMessageType::info, &second, journal.record(QStringLiteral("second")));
        m_provider->deliver(QStringLiteral("wimsy3/g1/deviceDiscovery"), publication("info", "ping"));
        m_provider->deliver(QStringLiteral("wimsy3/g1/deviceDiscovery"), publication("info", "pong"));
        // The delivery in progress finishes with the list it started with; the next finds nobody.
        QCOMPARE(journal.entries, (QStringList{"first:info/ping", "second:info/ping"}));
    }

    void goneSubscribersAndMessengersAreSkipped()
    {
        auto keeper = Messenger::make(settingsFor(QStringLiteral("g1")), m_provider);
        auto dropped = Messenger::make(settingsFor(QStringLiteral("g1"), QStringLiteral("A")), m_provider);
        Journal journal;
        QObject stays;
        // Allocated on the heap so it can be deleted before delivery, which leaves a subscription
        // whose owner is gone.
        auto* leaves = new QObject;
        keeper->subscribe(CoreMessageType::info, leaves, journal.record(QStringLiteral("leaves")));
        keeper->subscribe(CoreMessageType::info, &stays, journal.record(QStringLiteral("stays")));
        QObject droppedOwner;
        dropped->subscribe(CoreMessageType::info, &droppedOwner, journal.record(QStringLiteral("dropped")));
        delete leaves;
        // Once the messenger's last shared_ptr is released, its subscriber gets nothing.
        dropped.reset();
        m_provider->deliver(QStringLiteral("wimsy3/g1/deviceDiscovery"), publication("info", "ping"));
        QCOMPARE(journal.entries, QStringList{"stays:info/ping"});
    }

    void publishingWhileNotConnectedIsDroppedWithAWarning()
    {
        auto session = Messenger::make(settingsFor(QStringLiteral("g1"), QStringLiteral("A")), m_provider);
        // With no client the provider never connects, so the state stays disconnected.
        QCOMPARE(session->connectionState(), BrokerConnectionState::disconnected);
        session->publish(*ControlMessage::outgoing(ControlMessageSubtype::torch, QStringLiteral("station"),
                                                   QStringLiteral("{\"value\":1}")));
        QCOMPARE(m_logs->messages(LogLevel::warning),
                 QStringList{QStringLiteral("Mqtt not in connected state, message cannot be sent")});
        // No debug Publishing message line appears, so the drop happens before that log line.
        QCOMPARE(m_logs->count(LogLevel::debug, QStringLiteral("Publishing message")), 0);
    }

    void settingsSameByValueAndMaskedInText()
    {
        auto server = std::make_shared<ServerSettingsResponse>();
        server->mqttServer = Server{QStringLiteral("broker.example"), QStringLiteral("hunter2-secret"), 1883, 8883,
                                    QStringLiteral("u"), std::nullopt, std::nullopt};
        MqttSettings first = settingsFor(QStringLiteral("g1"));
        first.serverSettings = server;
        // A copied server entry with a different subject and role still counts as the same. isSame
        // compares server settings by value and ignores subject and role, while group, device and
        // server hostname each make a difference.
        MqttSettings reloaded = settingsFor(QStringLiteral("g1"), QStringLiteral("A"));
        reloaded.serverSettings = std::make_shared<ServerSettingsResponse>(*server);
        QVERIFY(first.isSame(reloaded));
        MqttSettings otherGroup = first;
        otherGroup.groupId = QStringLiteral("g2");
        QVERIFY(!first.isSame(otherGroup));
        MqttSettings otherDevice = first;
        otherDevice.deviceId = QStringLiteral("d2");
        QVERIFY(!first.isSame(otherDevice));
        MqttSettings otherServer = first;
        auto changed = std::make_shared<ServerSettingsResponse>(*server);
        changed->mqttServer->hostname = QStringLiteral("other.example");
        otherServer.serverSettings = changed;
        QVERIFY(!first.isSame(otherServer));

        const QString text = first.toString();
        QVERIFY(text.startsWith(QStringLiteral("MqttSettings[")));
        QVERIFY(text.endsWith(QStringLiteral(", station, g1]")));
        QVERIFY(text.contains(QStringLiteral("broker.example")));
        // The text given as the second Server field must not appear in toString; QVERIFY2 prints
        // the whole text on failure.
        QVERIFY2(!text.contains(QStringLiteral("hunter2")), qPrintable(text));
    }

    void connectivityRuleKinds_data()
    {
        QTest::addColumn<int>("reachability");
        QTest::addColumn<int>("medium");
        QTest::addColumn<bool>("usable");
        using R = QNetworkInformation::Reachability;
        using M = QNetworkInformation::TransportMedium;
        // Online or site reachability over WiFi, Ethernet or cellular is usable; Bluetooth,
        // disconnected and unknown are not.
        QTest::newRow("wifi online") << int(R::Online) << int(M::WiFi) << true;
        QTest::newRow("ethernet site") << int(R::Site) << int(M::Ethernet) << true;
        QTest::newRow("mobile online") << int(R::Online) << int(M::Cellular) << true;
        QTest::newRow("bluetooth only") << int(R::Online) << int(M::Bluetooth) << false;
        QTest::newRow("disconnected") << int(R::Disconnected) << int(M::WiFi) << false;
        QTest::newRow("unknown reachability") << int(R::Unknown) << int(M::Unknown) << false;
    }
    void connectivityRuleKinds()
    {
        QFETCH(int, reachability);
        QFETCH(int, medium);
        QFETCH(bool, usable);
        QCOMPARE(MqttProviderImpl::isUsableNetwork(QNetworkInformation::Reachability(reachability),
                                                   QNetworkInformation::TransportMedium(medium)),
                 usable);
    }

    void noServerEntryMakesNoClient()
    {
        // The settings carry no server entry, so set makes no client and the connection state
        // stays empty.
        m_provider->set(settingsFor(QStringLiteral("g1")));
        QVERIFY(!m_provider->connectionState());
        m_provider->connect();
        QCOMPARE(m_logs->messages(LogLevel::error), QStringList{QStringLiteral("Mqtt was not set up, this should not happens")});
        // The client id joins app version, group and device: 1.0.0, g1 and station give
        // wimsy3-f-1.0.0-g1_station.
        QCOMPARE(m_provider->getClientId(), QStringLiteral("wimsy3-f-1.0.0-g1_station"));
    }
};

// The moc include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(MessengerRoutingTest)
#include "MessengerRoutingTest.moc"
