/*
 * Drives a DeviceDiscovererImpl on a real TLS MQTT broker against camera units running as child
 * processes, covering listing, ping and pong, subject assignment, departures, monitoring calls and
 * the units' control replies. init() gives each case a fresh log capture, provider and discoverer,
 * plus a group named after the test function and data tag. cleanup() ends the units before it
 * releases the discoverer and provider. Station traffic is counted from captured debug lines
 * ("Publishing message" for what it sent, "Change notification" for what it heard), so the checks
 * depend on those formats. Unit behaviour is read from the events each CameraUnitProcess reports.
 */
#include "CameraUnitProcess.h"
#include "LogCapture.h"
#include "MosquittoProcess.h"

#include "core/ServiceRegistry.h"
#include "discovery/DeviceDiscovererImpl.h"
#include "messaging/ControlMessage.h"
#include "messaging/Messenger.h"
#include "messaging/MqttProviderImpl.h"

#include <QSignalSpy>
#include <QtTest>

#include <csignal>
#include <memory>

namespace {

// Bound for each wait on the broker, the station or a unit; reconnecting after a broker restart
// gets three times this.
constexpr int kWaitMs = 20000;
const QString kStation = QStringLiteral("station");

// Matches the key as it appears in compact payloads: payloadSubtype("pong") gives
// "subtype":"pong", with no space after the colon.
QString payloadSubtype(const QString& subtype)
{
    return QStringLiteral("\"subtype\":\"%1\"").arg(subtype);
}

} // namespace

// The station's discoverer and one or two camera units on a real broker: every exchange below goes
// over mosquitto with TLS, the units being separate processes that speak the wire format.
class DeviceDiscoveryTest : public QObject {
    Q_OBJECT
private:
    // Started once in initTestCase and restarted by init when an earlier case left it stopped.
    MosquittoProcess m_broker;
    std::unique_ptr<LogCapture> m_logs;
    // Shared by the discoverer's factory and by the Messenger sessions of the unit tests, so they
    // all use one broker connection.
    std::shared_ptr<MqttProviderImpl> m_provider;
    std::unique_ptr<DeviceDiscovererImpl> m_discoverer;
    // Owns the unit processes; references returned by startUnit stay valid until cleanup clears
    // this, because growing the vector moves only the pointers.
    std::vector<std::unique_ptr<CameraUnitProcess>> m_units;
    // Read at call time by stationSettings, startUnit and discoveryTopic, so changing it mid-case
    // moves everything built afterwards into the new group.
    QString m_group;

    // Without a subject the station has no role, which its announcement shows as "undefined". With
    // one it becomes master of that subject, as the Messenger sessions below need.
    MqttSettings stationSettings(std::optional<QString> subjectId = std::nullopt) const
    {
        auto server = std::make_shared<ServerSettingsResponse>();
        server->mqttServer = Server { QStringLiteral("localhost"), m_broker.password(), 1883, int(m_broker.port()),
            m_broker.user(), std::nullopt, std::nullopt };
        MqttSettings settings;
        settings.serverSettings = server;
        settings.deviceId = kStation;
        settings.groupId = m_group;
        settings.appVersion = QStringLiteral("1.0.0");
        settings.platform = QStringLiteral("linux");
        settings.deviceInfo = DeviceInfo { QStringLiteral("Parent station"), QStringLiteral("desktop") };
        if (subjectId) {
            settings.subjectId = subjectId;
            settings.role = DeviceRole::master;
        }
        return settings;
    }

    CameraUnitProcess& startUnit(const QString& deviceId, const QStringList& subjects, QStringList extra = {})
    {
        QStringList arguments { QStringLiteral("--broker"), QStringLiteral("mqtts://localhost:%1").arg(m_broker.port()),
            QStringLiteral("--ca-file"), m_broker.caFile(), QStringLiteral("--user"), m_broker.user(),
            QStringLiteral("--password"), m_broker.password(), QStringLiteral("--group"), m_group,
            QStringLiteral("--device-id"), deviceId, QStringLiteral("--name"), QStringLiteral("Unit ") + deviceId,
            QStringLiteral("--core-version"), QStringLiteral("2.1.0") };
        for (const QString& subject : subjects)
            arguments << QStringLiteral("--subject") << subject;
        // Synthetic audio is added only when the caller names no --audio-source of its own, so the
        // two never appear together; extra arguments follow the defaults.
        if (!extra.contains(QStringLiteral("--audio-source")))
            arguments << QStringLiteral("--synthetic-audio");
        m_units.push_back(std::make_unique<CameraUnitProcess>(arguments + extra));
        return *m_units.back();
    }

    // The station connected, subscribed and announced; the discovery topic is live.
    bool joinGroup()
    {
        // && short-circuits: the subscription is checked only after the station's first ping has
        // shown up in the log, and an empty group would fail both waits.
        m_discoverer->setSettings(stationSettings());
        return QTest::qWaitFor([&] { return stationPublished(QStringLiteral("ping")) > 0; }, kWaitMs)
            && QTest::qWaitFor([&] { return m_provider->subscribedTopics().contains(discoveryTopic()); }, kWaitMs);
    }

    QString discoveryTopic() const { return QStringLiteral("wimsy3/") + m_group + QStringLiteral("/deviceDiscovery"); }

    bool isListed(const QString& deviceId) const { return m_discoverer->getDevice(deviceId).has_value(); }

    QStringList listedIds() const
    {
        QStringList ids;
        for (const auto& device : m_discoverer->devices())
            ids.append(device.deviceId);
        return ids;
    }

    // What the station sent and heard, from the connection's own log lines.
    int stationPublished(const QString& subtype) const
    {
        int n = 0;
        // Counts over the whole capture since it was created or last cleared, so the totals only
        // grow; callers compare against a snapshot taken earlier or against an exact total.
        for (const QString& line : m_logs->messages(LogLevel::debug)) {
            if (line.startsWith(QStringLiteral("Publishing message ")) && line.contains(payloadSubtype(subtype))
                && line.contains(QStringLiteral("\"sender\":\"station\"")))
                ++n;
        }
        return n;
    }
    int stationHeardFromOthers(const QString& subtype) const
    {
        int n = 0;
        // Everything the station heard from others counts, including frames injected through the
        // broker or published raw by a unit.
        for (const QString& line : m_logs->messages(LogLevel::debug)) {
            if (line.startsWith(QStringLiteral("Change notification: ")) && line.contains(payloadSubtype(subtype))
                && !line.contains(QStringLiteral("\"sender\":\"station\"")))
                ++n;
        }
        return n;
    }

    // Concatenates without escaping, so sender and subtype must hold no quotes, and data must
    // already be JSON: publication("unit-A", "monitoringRejected", "\"busy\"") gives
    // {"data":"busy","sender":"unit-A",...,"subtype":"monitoringRejected"}.
    QByteArray publication(const QString& sender, const char* subtype, const QByteArray& data) const
    {
        return "{\"data\":" + data + ",\"sender\":\"" + sender.toUtf8()
            + "\",\"timestamp\":1700000000000,\"type\":\"info\",\"subtype\":\"" + subtype + "\"}";
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Fails with the expected path when the unit executable has not been built.
        QVERIFY2(
            QFileInfo::exists(CameraUnitProcess::executablePath()), qPrintable(CameraUnitProcess::executablePath()));
        QString error;
        QVERIFY2(m_broker.start(&error), qPrintable(error));
    }
    void init()
    {
        // A registry reset before each case keeps services created by the previous case from being
        // reused.
        ServiceRegistry::instance().reset();
        // Set before the provider is created further down, so the station's TLS connection uses
        // the broker's CA file.
        qputenv("WIMSY_CA_FILE", m_broker.caFile().toLocal8Bit());
        // A case that stops the broker and then fails before restarting it would otherwise leave
        // every later case without a broker.
        if (!m_broker.isRunning()) {
            QString error;
            QVERIFY2(m_broker.start(&error), qPrintable(error));
        }
        // A group of its own per case, so late words of an earlier case's units are not heard.
        m_group = QStringLiteral("g-") + QString::fromLatin1(QTest::currentTestFunction());
        // For example, the "scripted bye" row of aLeavingUnitIsRemoved gives the group
        // "g-aLeavingUnitIsRemoved-scripted-bye".
        if (QTest::currentDataTag())
            m_group += QLatin1Char('-')
                + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
        // The capture is created before the provider, so the connection's first log lines are
        // counted too.
        m_logs = std::make_unique<LogCapture>();
        m_provider = std::make_shared<MqttProviderImpl>();
        // The factory returns the same provider on every call, so the provider is destroyed only
        // after both the discoverer and m_provider release it.
        m_discoverer = std::make_unique<DeviceDiscovererImpl>([provider = m_provider] { return provider; });
    }
    void cleanup()
    {
        // Units go first, so their departures reach a discoverer that still exists and not one
        // from a later case.
        m_units.clear();
        m_discoverer.reset();
        m_provider.reset();
        ServiceRegistry::instance().reset();
    }
    void cleanupTestCase() { m_broker.stop(); }

    void aPingIsAnsweredWithAPongBeforeTheUnitIsListed()
    {
        QVERIFY(joinGroup());
        // At the moment the list changes, the pong must already be on its way.
        QList<int> pongsWhenListed;
        // The connection ends with this function (its list lives on the stack); later updates of
        // the discoverer, which outlives it, must not reach the list.
        QObject scope;
        // scope acts as the connection's context object: it is destroyed on return and breaks the
        // connection before the list on the stack goes away.
        connect(m_discoverer.get(), &DeviceDiscoverer::updates, &scope,
            [&] { pongsWhenListed.append(stationPublished(QStringLiteral("pong"))); });

        CameraUnitProcess& unit = startUnit(QStringLiteral("unit-C"), { QStringLiteral("s1") });
        QTRY_VERIFY_WITH_TIMEOUT(isListed(QStringLiteral("unit-C")), kWaitMs);
        // Exactly one update, with one pong already logged at that moment: the station answered
        // the unit's ping before listing the unit.
        QCOMPARE(pongsWhenListed, QList<int> { 1 });

        const auto device = m_discoverer->getSlaveDevice(QStringLiteral("s1"));
        QVERIFY(device);
        // The expected device is built field by field, so it also pins the name taken from --name
        // and the core version taken from --core-version.
        QCOMPARE(*device,
            (DiscoveryDevice { QStringLiteral("unit-C"), DeviceRole::slave, { QStringLiteral("s1") },
                QStringLiteral("Unit unit-C"), false, QStringLiteral("2.1.0"), true }));
        QVERIFY(!m_discoverer->getSlaveDevice(QStringLiteral("s2")));

        // The unit heard the pong, carrying the station's announcement.
        QVERIFY(unit.waitFor(CameraUnitProcess::received(QStringLiteral("pong"), kStation)));
        const auto pong = std::find_if(
            unit.events().begin(), unit.events().end(), CameraUnitProcess::received(QStringLiteral("pong"), kStation));
        QCOMPARE(QString::fromStdString(pong->at("topic").get<std::string>()), discoveryTopic());
        // Pins the station's announcement, key order included; role is "undefined" and subjectIds
        // is empty because joinGroup gives stationSettings no subject.
        QCOMPARE(QString::fromStdString(pong->at("data").dump()),
            QStringLiteral("{\"version\":\"1.0.0\",\"platform\":\"linux\",\"role\":\"undefined\",\"subjectIds\":[],"
                           "\"deviceName\":\"Parent station\",\"appState\":\"foreground\",\"isPlaybackActive\":false,"
                           "\"permissionStatus\":0,\"coreVersion\":\"0.1\"}"));
    }

    void theFirstInsertedUnitWinsItsSubject()
    {
        // Devices of other roles never serve a subject, even when they were listed first.
        QVERIFY(joinGroup());
        // Injected through the broker: a master that claims s1 and gets listed first, yet must
        // never be the device serving s1.
        QVERIFY(m_broker.publish(discoveryTopic(),
            publication(QStringLiteral("other-station"), "ping",
                R"({"version":"1","platform":"macos","role":"master","subjectIds":["s1"],"deviceName":"Mac"})")));
        QTRY_VERIFY_WITH_TIMEOUT(isListed(QStringLiteral("other-station")), kWaitMs);

        CameraUnitProcess& first = startUnit(QStringLiteral("unit-A"), { QStringLiteral("s1") });
        QTRY_VERIFY_WITH_TIMEOUT(isListed(QStringLiteral("unit-A")), kWaitMs);
        CameraUnitProcess& second = startUnit(QStringLiteral("unit-B"), { QStringLiteral("s1"), QStringLiteral("s2") });
        QTRY_VERIFY_WITH_TIMEOUT(isListed(QStringLiteral("unit-B")), kWaitMs);
        // Both units must be ready before the refresh, or one could miss the station's ping.
        QVERIFY(first.waitForEvent("ready") && second.waitForEvent("ready"));

        // The second unit announces itself again, after everyone answered the station's refresh.
        m_discoverer->updateInfo();
        QVERIFY(first.waitFor(CameraUnitProcess::received(QStringLiteral("ping"), kStation)));
        QVERIFY(second.waitFor(CameraUnitProcess::received(QStringLiteral("ping"), kStation)));
        // Snapshot first, so the wait below sees exactly one more ping, unit-B's repeat
        // announcement, and not the replies to the refresh.
        const int heard = stationHeardFromOthers(QStringLiteral("ping"));
        second.send({ { "say", "ping" } });
        QTRY_COMPARE_WITH_TIMEOUT(stationHeardFromOthers(QStringLiteral("ping")), heard + 1, kWaitMs);

        // The listing keeps insertion order; unit-B announcing again neither moves it nor takes s1
        // from unit-A. s2 goes to unit-B because only unit-B claims it.
        QCOMPARE(listedIds(),
            (QStringList { QStringLiteral("other-station"), QStringLiteral("unit-A"), QStringLiteral("unit-B") }));
        QCOMPARE(m_discoverer->getSlaveDevice(QStringLiteral("s1"))->deviceId, QStringLiteral("unit-A"));
        QCOMPARE(m_discoverer->getSlaveDevice(QStringLiteral("s2"))->deviceId, QStringLiteral("unit-B"));
    }

    void aLeavingUnitIsRemoved_data()
    {
        QTest::addColumn<int>("how");
        // 0 makes the unit send a bye itself; the other rows pass that signal number to stop().
        QTest::newRow("scripted bye") << 0;
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void aLeavingUnitIsRemoved()
    {
        QFETCH(int, how);
        QVERIFY(joinGroup());
        CameraUnitProcess& staying = startUnit(QStringLiteral("unit-A"), { QStringLiteral("s1") });
        CameraUnitProcess& leaving = startUnit(QStringLiteral("unit-B"), { QStringLiteral("s1") });
        QTRY_VERIFY_WITH_TIMEOUT(isListed(QStringLiteral("unit-A")) && isListed(QStringLiteral("unit-B")), kWaitMs);
        QVERIFY(staying.waitForEvent("ready"));

        // The spy is created after both units are listed, so only updates from the departure are
        // counted.
        QSignalSpy updates(m_discoverer.get(), &DeviceDiscoverer::updates);
        if (how == 0)
            leaving.send({ { "say", "bye" } });
        else
            QVERIFY(leaving.stop(how));
        QTRY_VERIFY_WITH_TIMEOUT(!isListed(QStringLiteral("unit-B")), kWaitMs);
        QVERIFY(!updates.isEmpty());
        QCOMPARE(listedIds(), QStringList { QStringLiteral("unit-A") });
        QCOMPARE(m_discoverer->getSlaveDevice(QStringLiteral("s1"))->deviceId, QStringLiteral("unit-A"));
    }

    void aByeFromAnUnlistedDeviceStillUpdates()
    {
        QVERIFY(joinGroup());
        startUnit(QStringLiteral("unit-A"), { QStringLiteral("s1") });
        QTRY_VERIFY_WITH_TIMEOUT(isListed(QStringLiteral("unit-A")), kWaitMs);
        QSignalSpy updates(m_discoverer.get(), &DeviceDiscoverer::updates);
        // A bye from a sender that was never listed: the list stays the same, but exactly one
        // update is still emitted.
        QVERIFY(m_broker.publish(
            discoveryTopic(), "{\"sender\":\"ghost\",\"timestamp\":1,\"type\":\"info\",\"subtype\":\"bye\"}"));
        QTRY_COMPARE_WITH_TIMEOUT(updates.size(), 1, kWaitMs);
        QCOMPARE(listedIds(), QStringList { QStringLiteral("unit-A") });
    }

    void theStationsOwnAnnouncementsAreIgnored()
    {
        QVERIFY(joinGroup());
        CameraUnitProcess& unit = startUnit(QStringLiteral("unit-A"), { QStringLiteral("s1") });
        QTRY_VERIFY_WITH_TIMEOUT(isListed(QStringLiteral("unit-A")), kWaitMs);
        QVERIFY(unit.waitForEvent("ready"));

        // A pong and a ping that name the station as sender, then a ping of the unit: once the
        // station has answered that one, it has handled the two before it.
        const QByteArray announcement
            = R"({"version":"1","platform":"android","role":"slave","subjectIds":["s9"],"deviceName":"Me"})";
        const int pongs = stationPublished(QStringLiteral("pong"));
        unit.send({ { "raw", publication(kStation, "pong", announcement).toStdString() } });
        unit.send({ { "raw", publication(kStation, "ping", announcement).toStdString() } });
        unit.send({ { "say", "ping" } });
        // Only the unit's own ping gets a pong; the ping naming the station as sender was dropped.
        QTRY_COMPARE_WITH_TIMEOUT(stationPublished(QStringLiteral("pong")), pongs + 1, kWaitMs);
        QVERIFY(!isListed(kStation));
        QVERIFY(!m_discoverer->getSlaveDevice(QStringLiteral("s9")));
        QCOMPARE(listedIds(), QStringList { QStringLiteral("unit-A") });
    }

    void aCallToMonitorIsRefusedOnlyWhenItNamesTheStation()
    {
        QVERIFY(joinGroup());
        CameraUnitProcess& unit = startUnit(QStringLiteral("unit-A"), { QStringLiteral("s1") });
        QVERIFY(unit.waitForEvent("ready"));
        // The first request names another device and must go unanswered; the second names this
        // station and must be refused.
        unit.send({ { "callToMonitor", { { "subjectId", "s1" }, { "deviceId", "another-station" } } } });
        unit.send({ { "callToMonitor", { { "subjectId", "s1" }, { "deviceId", "station" } } } });
        const auto rejected = CameraUnitProcess::received(QStringLiteral("monitoringRejected"), kStation);
        QVERIFY(unit.waitFor(rejected));

        // Both requests were handled in order; only the second was answered, on the discovery topic,
        // with the reason as a JSON string.
        QCOMPARE(stationHeardFromOthers(QStringLiteral("callToMonitor")), 2);
        QCOMPARE(stationPublished(QStringLiteral("monitoringRejected")), 1);
        QCOMPARE(unit.count(rejected), 1);
        const auto answer = std::find_if(unit.events().begin(), unit.events().end(), rejected);
        QCOMPARE(QString::fromStdString(answer->at("topic").get<std::string>()), discoveryTopic());
        QCOMPARE(QString::fromStdString(answer->at("data").dump()), QStringLiteral("\"unimplemented\""));
        const QStringList published
            = m_logs->messages(LogLevel::debug).filter(payloadSubtype(QStringLiteral("monitoringRejected")));
        // The logged payload starts with data and then sender, so the reason goes out as a JSON
        // string ahead of the sender field.
        QVERIFY2(published.first().startsWith(
                     QStringLiteral("Publishing message {\"data\":\"unimplemented\",\"sender\":\"station\",")),
            qPrintable(published.first()));
    }

    void theStationCallsAUnitToMonitor_data()
    {
        QTest::addColumn<QStringList>("unitArguments");
        QTest::addColumn<std::optional<MonitoringRejectionReason>>("reason");
        // A unit started with --reject-calls isSlave must produce that reason; the "started" row
        // passes no extra argument and expects no reason.
        QTest::newRow("refused") << QStringList { QStringLiteral("--reject-calls"), QStringLiteral("isSlave") }
                                 << std::optional<MonitoringRejectionReason>(MonitoringRejectionReason::isSlave);
        QTest::newRow("started") << QStringList {} << std::optional<MonitoringRejectionReason>();
    }
    void theStationCallsAUnitToMonitor()
    {
        QFETCH(QStringList, unitArguments);
        QFETCH(std::optional<MonitoringRejectionReason>, reason);
        QList<MonitoringRejectionReason> reasons;
        // The callback is set before joining, so a refusal is passed straight to it and recorded
        // in reasons.
        m_discoverer->setRejectionCallback([&](MonitoringRejectionReason r) { reasons.append(r); });
        QVERIFY(joinGroup());
        CameraUnitProcess& unit = startUnit(QStringLiteral("unit-A"), { QStringLiteral("s1") }, unitArguments);
        QTRY_VERIFY_WITH_TIMEOUT(isListed(QStringLiteral("unit-A")), kWaitMs);

        // s2 is a subject the unit does not serve yet, so a call that is not refused ends with the
        // unit taking it.
        m_discoverer->callToMonitor(QStringLiteral("s2"), QStringLiteral("unit-A"));
        // This waits for any callToMonitor event; the search below then picks the one received
        // from the station.
        QVERIFY(unit.waitFor(CameraUnitProcess::named("callToMonitor")));
        const auto request = std::find_if(unit.events().begin(), unit.events().end(),
            CameraUnitProcess::received(QStringLiteral("callToMonitor"), kStation));
        QVERIFY(request != unit.events().end());
        QCOMPARE(QString::fromStdString(request->at("topic").get<std::string>()),
            QStringLiteral("wimsy3/") + m_group + QStringLiteral("/control/callToMonitor"));
        QCOMPARE(QString::fromStdString(request->at("data").dump()),
            QStringLiteral(R"({"subjectId":"s2","deviceId":"unit-A"})"));

        if (reason) {
            QTRY_COMPARE_WITH_TIMEOUT(reasons, QList<MonitoringRejectionReason> { *reason }, kWaitMs);
            QVERIFY(!m_discoverer->getSlaveDevice(QStringLiteral("s2")));
        } else {
            // The unit takes the subject and says so in a new announcement.
            QTRY_VERIFY_WITH_TIMEOUT(m_discoverer->getSlaveDevice(QStringLiteral("s2")).has_value(), kWaitMs);
            // The new subject comes after the one given at start.
            QCOMPARE(m_discoverer->getDevice(QStringLiteral("unit-A"))->subjectIds,
                (QStringList { QStringLiteral("s1"), QStringLiteral("s2") }));
            QVERIFY(reasons.isEmpty());
        }
    }

    // Home calls the unit and only then opens the monitoring screen, whose view model installs the
    // callback: a refusal arriving in between reaches it, once.
    void aRefusalBeforeTheCallbackReachesTheNextCallback()
    {
        // An empty callback leaves nothing to receive the refusal, so it has to be held until a
        // callback is installed.
        m_discoverer->setRejectionCallback({});
        QVERIFY(joinGroup());
        CameraUnitProcess& unit = startUnit(QStringLiteral("unit-A"), { QStringLiteral("s1") },
            { QStringLiteral("--reject-calls"), QStringLiteral("inBackground") });
        QTRY_VERIFY_WITH_TIMEOUT(isListed(QStringLiteral("unit-A")), kWaitMs);
        m_discoverer->callToMonitor(QStringLiteral("s2"), QStringLiteral("unit-A"));
        QTRY_COMPARE_WITH_TIMEOUT(stationHeardFromOthers(QStringLiteral("monitoringRejected")), 1, kWaitMs);
        // The refusal is logged before the discoverer handles it; the pause lets that handling
        // finish before the callback is installed.
        QTest::qWait(100); // the message is logged before the discoverer reads it
        QVERIFY(unit.waitFor(CameraUnitProcess::named("callToMonitor")));

        QList<MonitoringRejectionReason> reasons;
        m_discoverer->setRejectionCallback([&](MonitoringRejectionReason r) { reasons.append(r); });
        // Nothing is delivered while setRejectionCallback runs; the refusal arrives later through
        // the event loop.
        QVERIFY(reasons.isEmpty()); // handed over from the event loop, not inside the installer
        QTRY_COMPARE_WITH_TIMEOUT(reasons, QList<MonitoringRejectionReason> { MonitoringRejectionReason::inBackground },
            kWaitMs);
        QList<MonitoringRejectionReason> later;
        // A held refusal is handed over once: a second callback installed afterwards gets nothing
        // within 200 ms.
        m_discoverer->setRejectionCallback([&](MonitoringRejectionReason r) { later.append(r); });
        QTest::qWait(200);
        QVERIFY(later.isEmpty());
        // Cleared before return, because the installed lambda refers to later, a local of this
        // function.
        m_discoverer->setRejectionCallback({});
    }

    void anUnknownRejectionReasonIsDropped()
    {
        QList<MonitoringRejectionReason> reasons;
        m_discoverer->setRejectionCallback([&](MonitoringRejectionReason r) { reasons.append(r); });
        QVERIFY(joinGroup());
        CameraUnitProcess& unit = startUnit(QStringLiteral("unit-A"), { QStringLiteral("s1") });
        QVERIFY(unit.waitForEvent("ready"));
        // "busy" is not a known reason. Per the expectations below, it causes the only parse
        // error, while the upper-case "INBACKGROUND" still arrives as inBackground.
        unit.send({ { "raw", publication(QStringLiteral("unit-A"), "monitoringRejected", "\"busy\"").toStdString() } });
        unit.send({ { "raw",
            publication(QStringLiteral("unit-A"), "monitoringRejected", "\"INBACKGROUND\"").toStdString() } });
        QTRY_COMPARE_WITH_TIMEOUT(
            reasons, QList<MonitoringRejectionReason> { MonitoringRejectionReason::inBackground }, kWaitMs);
        QCOMPARE(m_logs->count(LogLevel::error, QStringLiteral("Failed to parse MQTT message - exception - ")), 1);
    }

    void aBrokerRestartAnnouncesAgainAndKeepsTheOrder()
    {
        QVERIFY(joinGroup());
        CameraUnitProcess& first = startUnit(QStringLiteral("unit-A"), { QStringLiteral("s1") });
        QTRY_VERIFY_WITH_TIMEOUT(isListed(QStringLiteral("unit-A")), kWaitMs);
        CameraUnitProcess& second = startUnit(QStringLiteral("unit-B"), { QStringLiteral("s1") });
        QTRY_VERIFY_WITH_TIMEOUT(isListed(QStringLiteral("unit-B")), kWaitMs);
        // What the second unit says about itself changes while the broker is away.
        second.send({ { "set", { { "deviceName", "Nursery, renamed" } } } });

        m_broker.stop();
        QVERIFY(first.waitForEvent("disconnected") && second.waitForEvent("disconnected"));
        QTRY_VERIFY_WITH_TIMEOUT(m_provider->connectionState() != BrokerConnectionState::connected, kWaitMs);
        // Clearing the capture makes every count below measure only traffic after the restart.
        m_logs->clear();
        QString error;
        QVERIFY2(m_broker.start(&error), qPrintable(error));
        QTRY_COMPARE_WITH_TIMEOUT(
            m_provider->connectionState(), std::optional(BrokerConnectionState::connected), 3 * kWaitMs);

        // The station pings again; both units are heard again and keep their places.
        QTRY_COMPARE_WITH_TIMEOUT(stationPublished(QStringLiteral("ping")), 1, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(m_discoverer->getDevice(QStringLiteral("unit-B"))->deviceName,
            QStringLiteral("Nursery, renamed"), 3 * kWaitMs);
        QCOMPARE(listedIds(), (QStringList { QStringLiteral("unit-A"), QStringLiteral("unit-B") }));
        QCOMPARE(m_discoverer->getSlaveDevice(QStringLiteral("s1"))->deviceId, QStringLiteral("unit-A"));

        // Exactly one pong per ping heard since the restart; the unit's extra ping makes sure at least
        // one ping reached the resubscribed station.
        QTRY_VERIFY_WITH_TIMEOUT(m_provider->subscribedTopics().contains(discoveryTopic()), kWaitMs);
        QVERIFY(first.waitForEvent("ready"));
        const int heard = stationHeardFromOthers(QStringLiteral("ping"));
        first.send({ { "say", "ping" } });
        QTRY_COMPARE_WITH_TIMEOUT(stationHeardFromOthers(QStringLiteral("ping")), heard + 1, kWaitMs);
        // Each ping heard since the restart got exactly one pong, including the one sent just
        // above.
        QCOMPARE(stationPublished(QStringLiteral("pong")), stationHeardFromOthers(QStringLiteral("ping")));
        QCOMPARE(stationPublished(QStringLiteral("ping")), 1);
    }

    void aSecondSettingsReplacesTheFirst()
    {
        QVERIFY(joinGroup());
        const QString firstGroup = m_group;
        // A changed group makes discoveryTopic and startUnit below use the new group, while
        // firstGroup keeps the old topic.
        m_group += QStringLiteral("-next");
        m_discoverer->setSettings(stationSettings());
        QTRY_VERIFY_WITH_TIMEOUT(m_provider->subscribedTopics().contains(discoveryTopic()), kWaitMs);
        // Two pings in total: one for each group joined.
        QTRY_COMPARE_WITH_TIMEOUT(stationPublished(QStringLiteral("ping")), 2, kWaitMs);

        CameraUnitProcess& unit = startUnit(QStringLiteral("unit-A"), { QStringLiteral("s1") });
        QTRY_VERIFY_WITH_TIMEOUT(isListed(QStringLiteral("unit-A")), kWaitMs);
        QVERIFY(unit.waitForEvent("ready"));
        // One listener and one Messenger: the unit's ping gets one pong, the old group nothing.
        QCOMPARE(stationPublished(QStringLiteral("pong")), 1);
        QVERIFY(!m_provider->subscribedTopics().contains(
            QStringLiteral("wimsy3/") + firstGroup + QStringLiteral("/deviceDiscovery")));
    }

    // Home hands discovery the same settings each time it shows: the group's topics stay
    // subscribed, and a unit that comes later is still heard.
    void theSameSettingsAgainKeepHearingTheGroup()
    {
        QVERIFY(joinGroup());
        // Settings equal to the current ones: the station pings again, for two in total, but must
        // not drop its subscription.
        m_discoverer->setSettings(stationSettings());
        QTRY_COMPARE_WITH_TIMEOUT(stationPublished(QStringLiteral("ping")), 2, kWaitMs);
        QTest::qWait(500); // an unsubscription would have completed by now
        QVERIFY(m_provider->subscribedTopics().contains(discoveryTopic()));

        startUnit(QStringLiteral("unit-A"), { QStringLiteral("s1") });
        QTRY_VERIFY_WITH_TIMEOUT(isListed(QStringLiteral("unit-A")), kWaitMs);
    }

    void leavingTheGroupKeepsTheList()
    {
        QVERIFY(joinGroup());
        CameraUnitProcess& unit = startUnit(QStringLiteral("unit-A"), { QStringLiteral("s1") });
        QTRY_VERIFY_WITH_TIMEOUT(isListed(QStringLiteral("unit-A")), kWaitMs);
        // Runs the coroutine to completion before the checks, so the unsubscription has at least
        // been started.
        QCoro::waitFor(m_discoverer->disconnectFromGroup());
        QTRY_VERIFY_WITH_TIMEOUT(!m_provider->subscribedTopics().contains(discoveryTopic()), kWaitMs);
        // The station no longer hears the group, so the unit's departure never reaches it and
        // unit-A stays listed as active.
        QVERIFY(unit.stop());
        QCOMPARE(listedIds(), QStringList { QStringLiteral("unit-A") });
        QCOMPARE(m_discoverer->getDevice(QStringLiteral("unit-A"))->active, true);
    }

    // The camera unit itself: later tests of the station's sessions rely on its answers.
    void theUnitAnswersEachControlWithItsStatus_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("statusData");
        // Each row gives the control sent and the status report expected back. The rows for
        // nextCamera and speakVideo expect a status with a different name, such as currentCameraId
        // with id "1", torchAvailable false, or speak naming the station.
        QTest::newRow("torch") << "torch"
                               << R"({"value":70})"
                               << "torch"
                               << R"({"value":70})";
        QTest::newRow("audioThreshold") << "audioThreshold"
                                        << R"({"audioThreshold":35})"
                                        << "audioThreshold"
                                        << R"({"audioThreshold":35})";
        QTest::newRow("nextCamera") << "nextCamera"
                                    << R"({"deviceCameraOrientation":"front"})"
                                    << "currentCameraId"
                                    << R"({"id":"1"})";
        QTest::newRow("torch gone with the front camera") << "nextCamera"
                                                          << R"({"deviceCameraOrientation":"front"})"
                                                          << "torchAvailable"
                                                          << R"({"available":false})";
        QTest::newRow("notificationsSettings")
            << "notificationsSettings"
            << R"({"batteryCharging":false,"batteryLowLevel":true,"childDisconnect":false,"childAwake":true})"
            << "notificationsSettings"
            << R"({"batteryCharging":false,"batteryLowLevel":true,"childDisconnect":false,"childAwake":true})";
        QTest::newRow("motionDetectionSettings")
            << "motionDetectionSettings"
            << R"({"enable":true,"isSavingVideoEnabled":true,"isMotionSirenEnabled":false,"motionDetectionIntensity":"high"})"
            << "motionDetectionSettings"
            << R"({"enable":true,"isSavingVideoEnabled":true,"isMotionSirenEnabled":false,"motionDetectionIntensity":"high"})";
        QTest::newRow("audioAnalysisSettings") << "audioAnalysisSettings"
                                               << R"({"enable":true})"
                                               << "audioAnalysisSettings"
                                               << R"({"enable":true})";
        QTest::newRow("saveMode")
            << "saveMode"
            << R"({"isPowerSaveModeEnabled":true,"isLowDataModeEnabled":false,"isLowResolutionEnabled":true})"
            << "saveMode"
            << R"({"isPowerSaveModeEnabled":true,"isLowDataModeEnabled":false,"isLowResolutionEnabled":true})";
        QTest::newRow("speakVideo") << "speakVideo"
                                    << R"({"enable":true})"
                                    << "speak"
                                    << R"({"isActive":true,"deviceId":"station"})";
    }
    void theUnitAnswersEachControlWithItsStatus()
    {
        QFETCH(QString, control);
        QFETCH(QString, data);
        QFETCH(QString, status);
        QFETCH(QString, statusData);
        // The session acts as master of s1; only status reports from unit-A are recorded, as
        // subtype and data text.
        auto session = Messenger::make(stationSettings(QStringLiteral("s1")), m_provider);
        QObject subscriber;
        QList<std::pair<QString, QString>> reports;
        session->subscribe(
            CoreMessageType::status, &subscriber, [&](const std::shared_ptr<const BaseMessage>& message) {
                if (message->sender == QLatin1String("unit-A"))
                    reports.append({ message->subtypeName(), *message->dataText() });
            });
        // The subscription to this row's status topic must be in place before the unit starts, so
        // the unit's first report is not missed.
        QTRY_VERIFY_WITH_TIMEOUT(m_provider->subscribedTopics().contains(
                                     QStringLiteral("wimsy3/") + m_group + QStringLiteral("/s1/status/") + status),
            kWaitMs);
        CameraUnitProcess& unit = startUnit(QStringLiteral("unit-A"), { QStringLiteral("s1") });
        // The full report on connecting comes first, with other values than the control's.
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(reports.begin(), reports.end(),
                                     [](const auto& r) { return r.first == QLatin1String("saveMode"); }),
            kWaitMs);
        // The expected pair must be missing from the first report; otherwise the row would pass
        // without the control having any effect.
        QVERIFY(!reports.contains(std::pair { status, statusData }));

        // Each control column must hold a known wire name, because the converted value is
        // dereferenced without a check.
        const auto command = ControlMessage::outgoing(*fromWireName<ControlMessageSubtype>(control), kStation, data);
        session->publish(*command);
        QTRY_VERIFY_WITH_TIMEOUT(reports.contains(std::pair { status, statusData }), kWaitMs);
        QVERIFY(unit.waitFor([&](const auto& event) {
            return event.value("event", "") == "applied" && event.value("subtype", "") == control.toStdString();
        }));
    }

    // The media switches only change what the unit sends over its peer connection.
    void theUnitFollowsTheMediaSwitches_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("audio") << "audio";
        QTest::newRow("video") << "video";
        QTest::newRow("speakVideo") << "speakVideo";
    }
    void theUnitFollowsTheMediaSwitches()
    {
        QFETCH(QString, control);
        auto session = Messenger::make(stationSettings(QStringLiteral("s1")), m_provider);
        QTRY_COMPARE_WITH_TIMEOUT(session->connectionState(), BrokerConnectionState::connected, kWaitMs);
        CameraUnitProcess& unit = startUnit(QStringLiteral("unit-A"), { QStringLiteral("s1") });
        QVERIFY(unit.waitForEvent("ready"));
        session->publish(*ControlMessage::outgoing(
            *fromWireName<ControlMessageSubtype>(control), kStation, QStringLiteral(R"({"enable":true})")));
        // Every switch is expected off except the one this row turned on, for example {"audio":
        // true, "video": false, "speakVideo": false} for the audio row.
        nlohmann::ordered_json expected { { "audio", false }, { "video", false }, { "speakVideo", false } };
        expected[control.toStdString()] = true;
        QVERIFY(unit.waitFor([&](const auto& event) {
            return event.value("event", "") == "applied" && event.value("subtype", "") == control.toStdString()
                && event.at("media") == expected;
        }));
    }

    void theUnitReportsItsSoundLevelFromGStreamer()
    {
        // Status reports of any sender are counted here, as long as their subtype is audioLevel.
        auto session = Messenger::make(stationSettings(QStringLiteral("s1")), m_provider);
        QObject subscriber;
        QList<int> levels;
        session->subscribe(
            CoreMessageType::status, &subscriber, [&](const std::shared_ptr<const BaseMessage>& message) {
                if (message->subtypeName() == QLatin1String("audioLevel"))
                    levels.append(message->json()->at("audioLevel").get<int>());
            });
        // Subscribing before the unit starts keeps its first level reports from being lost.
        QTRY_VERIFY_WITH_TIMEOUT(m_provider->subscribedTopics().contains(
                                     QStringLiteral("wimsy3/") + m_group + QStringLiteral("/s1/status/audioLevel")),
            kWaitMs);
        // A steady tone at a tenth of full scale measures about -23 dB.
        startUnit(QStringLiteral("unit-A"), { QStringLiteral("s1") },
            { QStringLiteral("--audio-source"), QStringLiteral("audiotestsrc is-live=true wave=sine volume=0.1") });
        // Each level collected so far must lie in the range: a sine with peak 0.1 has an RMS of
        // about 0.0707, and 20·log10(0.0707) ≈ -23 dB, which leaves a 3 dB margin on each side.
        QTRY_VERIFY_WITH_TIMEOUT(levels.size() >= 2, kWaitMs);
        for (const int level : levels)
            QVERIFY2(level >= -26 && level <= -20, qPrintable(QString::number(level)));
    }
};

QTEST_GUILESS_MAIN(DeviceDiscoveryTest)
#include "DeviceDiscoveryTest.moc"
