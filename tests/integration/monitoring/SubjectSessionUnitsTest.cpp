#include "CameraUnitProcess.h"
#include "LogCapture.h"
#include "MosquittoProcess.h"
#include "TestMedia.h"

#include "backend/storage/FileSecretStore.h"
#include "backend/storage/PreferenceStore.h"
#include "core/ServiceRegistry.h"
#include "discovery/DeviceDiscovererImpl.h"
#include "features/monitoring/MasterSubject.h"
#include "media/PeerConnection.h"
#include "messaging/MqttProviderImpl.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <map>

namespace {

constexpr int kConnectMs = 30000;
const QString kStation = QStringLiteral("station");

using Event = CameraUnitProcess::Event;

// The unit received this control from the station with this data.
CameraUnitProcess::Predicate control(const char* subtype, const Event& data)
{
    return [subtype = std::string(subtype), data](const Event& event) {
        return event.value("event", "") == "received" && event.value("type", "") == "control"
            && event.value("subtype", "") == subtype && event.value("sender", "") == "station"
            && event.value("data", Event()) == data;
    };
}

} // namespace

// One station with two subject sessions (s1, s2) on mosquitto over TLS, against simulated camera
// units with real WebRTC media: each session binds only to the unit discovery names for its subject.
class SubjectSessionUnitsTest : public QObject {
    Q_OBJECT
private:
    MosquittoProcess m_broker;
    QTemporaryDir m_dir;
    std::unique_ptr<LogCapture> m_logs;
    std::shared_ptr<MqttProviderImpl> m_provider;
    std::shared_ptr<DeviceDiscovererImpl> m_discoverer;
    std::shared_ptr<PreferenceStore> m_preferences;
    std::map<QString, std::unique_ptr<MasterSubject>> m_sessions;
    std::map<QString, std::unique_ptr<CameraUnitProcess>> m_units;
    QString m_group;

    MasterSubject& session(const char* subject) { return *m_sessions.at(QLatin1String(subject)); }
    CameraUnitProcess& unit(const char* id) { return *m_units.at(QLatin1String(id)); }

    CameraUnitProcess& startUnit(const char* id, const char* subject)
    {
        auto process = std::make_unique<CameraUnitProcess>(
            CameraUnitProcess::argumentsFor(m_broker, m_group, QLatin1String(id), { QLatin1String(subject) }));
        auto& started = *process;
        m_units[QLatin1String(id)] = std::move(process);
        return started;
    }
    bool connectedTo(const char* subject, const char* unitId)
    {
        MasterSubject& s = session(subject);
        return s.slaveDeviceId() == std::optional<QString>(QLatin1String(unitId))
            && s.connectionStatus() == ConnectionStatus::connected;
    }
    // The loudest talk-back the unit heard in its reports from index `from` on, and its buffer count.
    std::pair<double, int> talkback(CameraUnitProcess& unit, qsizetype from = 0)
    {
        double peak = 0;
        int buffers = 0;
        const auto& events = unit.events();
        for (qsizetype i = from; i < events.size(); ++i) {
            if (events[i].value("event", "") == "talkback") {
                peak = std::max(peak, events[i].value("peak", 0.0));
                buffers = events[i].value("audioBuffers", 0);
            }
        }
        return { peak, buffers };
    }
    QString statusTopic(const char* subject, const char* subtype) const
    {
        return QStringLiteral("wimsy3/%1/%2/status/%3").arg(m_group, QLatin1String(subject), QLatin1String(subtype));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_broker.start(&error), qPrintable(error));
        qputenv("WIMSY_CA_FILE", m_broker.caFile().toLocal8Bit());
        TestMedia::use();
        m_preferences = std::make_shared<PreferenceStore>(m_dir.filePath(QStringLiteral("settings.ini")),
            std::make_shared<FileSecretStore>(m_dir.filePath(QStringLiteral("secrets.json"))));
    }
    void init()
    {
        ServiceRegistry::instance().reset();
        m_logs = std::make_unique<LogCapture>();
        m_group = QStringLiteral("g-") + QString::fromLatin1(QTest::currentTestFunction());
        m_provider = std::make_shared<MqttProviderImpl>();
        m_discoverer = std::make_shared<DeviceDiscovererImpl>([provider = m_provider] { return provider; });
        m_discoverer->setSettings(m_broker.settingsFor(kStation, m_group));
        for (const char* subject : { "s1", "s2" }) {
            auto s = std::make_unique<MasterSubject>(m_preferences,
                [provider = m_provider](const MqttSettings& settings) { return Messenger::make(settings, provider); });
            s->setSettings(m_broker.settingsFor(kStation, m_group, QLatin1String(subject)));
            s->deviceIdForSubject = [discoverer = m_discoverer](const QString& id) -> std::optional<QString> {
                const auto found = discoverer->getSlaveDevice(id);
                return found ? std::optional(found->deviceId) : std::nullopt;
            };
            m_sessions[QLatin1String(subject)] = std::move(s);
        }
        // A broker client torn down while it connects aborts the process: wait for the connection.
        QVERIFY(QTest::qWaitFor([&] { return m_provider->subscribedTopics().contains(statusTopic("s2", "battery")); },
            kConnectMs));
    }
    void cleanup()
    {
        if (QTest::currentTestFailed()) {
            for (auto& [id, unit] : m_units) {
                qInfo("unit %s:", qPrintable(id));
                unit->printEvents();
            }
            m_logs->print();
        }
        for (auto& [id, s] : m_sessions)
            s->dispose();
        m_sessions.clear();
        m_units.clear();
        m_discoverer.reset();
        m_provider.reset();
        ServiceRegistry::instance().reset();
    }
    void cleanupTestCase() { m_broker.stop(); }

    // s2 waits for its own unit while s1's is online; each binds to its own; listening starts by
    // itself, a mute made before the connection is what goes out instead; talk-back reaches the
    // unit; talk with video is refused while another station talks with its picture.
    void eachSessionBindsToItsOwnUnit()
    {
        startUnit("unit-1", "s1");
        QTRY_VERIFY_WITH_TIMEOUT(connectedTo("s1", "unit-1"), kConnectMs);
        QVERIFY(unit("unit-1").waitFor(control("audio", { { "enable", true } })));
        QTRY_VERIFY_WITH_TIMEOUT(session("s1").remoteAudioBuffers() > 20, kConnectMs);
        QVERIFY(!session("s2").slaveDeviceId());
        QVERIFY(!session("s2").peerConnection());

        QVERIFY(session("s2").startListening(false));
        startUnit("unit-2", "s2");
        QTRY_VERIFY_WITH_TIMEOUT(connectedTo("s2", "unit-2"), kConnectMs);
        QVERIFY(unit("unit-2").waitFor(control("audio", { { "enable", false } })));
        QCOMPARE(unit("unit-2").count(control("audio", { { "enable", true } })), 0);
        QVERIFY(!session("s2").isListening());
        QVERIFY(connectedTo("s1", "unit-1"));

        const qsizetype before = unit("unit-1").events().size();
        QVERIFY(session("s1").startTalking(true));
        QTRY_VERIFY_WITH_TIMEOUT(talkback(unit("unit-1"), before).first > 0.1, kConnectMs);

        unit("unit-1").send({ { "status", "speak" }, { "subject", "s1" },
            { "data", { { "isActive", true }, { "deviceId", "another-station" } } } });
        QTRY_VERIFY_WITH_TIMEOUT(session("s1").speak() && session("s1").speak()->isActive, kConnectMs);
        QVERIFY(!session("s1").startSendingVideo(true));
        QVERIFY(!session("s1").isSendingVideo());
        QCOMPARE(unit("unit-1").count(control("speakVideo", { { "enable", true } })), 0);
    }

    // A unit's rtc bye or discovery bye ends only its own session's connection; its next status
    // binds again.
    void byeStopsOnlyItsSession()
    {
        startUnit("unit-1", "s1");
        startUnit("unit-2", "s2");
        QTRY_VERIFY_WITH_TIMEOUT(connectedTo("s1", "unit-1") && connectedTo("s2", "unit-2"), kConnectMs);

        unit("unit-2").send({ { "rtcBye", "station" } });
        QTRY_VERIFY_WITH_TIMEOUT(!session("s2").slaveDeviceId(), kConnectMs);
        QCOMPARE(session("s2").connectionStatus(), ConnectionStatus::disconnected);
        QVERIFY(!session("s2").peerConnection());
        QVERIFY(connectedTo("s1", "unit-1"));

        unit("unit-2").send({ { "status", "battery" }, { "subject", "s2" }, { "data", { { "level", 40 }, { "state", "charging" } } } });
        QTRY_VERIFY_WITH_TIMEOUT(connectedTo("s2", "unit-2"), kConnectMs);

        QVERIFY(unit("unit-1").stop());
        QTRY_VERIFY_WITH_TIMEOUT(!session("s1").slaveDeviceId(), kConnectMs);
        QCOMPARE(session("s1").connectionStatus(), ConnectionStatus::disconnected);
        QVERIFY(connectedTo("s2", "unit-2"));
    }

    // Nobody but the unit discovery names binds a session: a stranger's status on the subject's
    // topics is applied, a second unit of the same child answering a ping does not take the session.
    void onlyTheKnownUnitBinds()
    {
        QString error;
        const QByteArray stranger = R"({"data":{"value":33},"sender":"stranger","timestamp":1,"type":"status","subtype":"torch"})";
        QVERIFY2(m_broker.publish(statusTopic("s2", "torch"), stranger, &error), qPrintable(error));
        QTRY_COMPARE_WITH_TIMEOUT(session("s2").torchBrightnessValue(), 33, kConnectMs);
        QVERIFY(!session("s2").slaveDeviceId());

        startUnit("unit-1", "s1");
        QTRY_VERIFY_WITH_TIMEOUT(connectedTo("s1", "unit-1"), kConnectMs);
        startUnit("unit-1b", "s1");
        QTRY_VERIFY_WITH_TIMEOUT(m_discoverer->getDevice(QStringLiteral("unit-1b")).has_value(), kConnectMs);
        auto pong = [](const Event& event) {
            return event.value("event", "") == "published" && event.value("subtype", "") == "pong";
        };
        const int pongs = unit("unit-1b").count(pong);
        m_discoverer->updateInfo();
        QTRY_VERIFY_WITH_TIMEOUT(unit("unit-1b").count(pong) > pongs, kConnectMs);
        QTest::qWait(1000);
        QVERIFY(connectedTo("s1", "unit-1"));
    }

    // Disposing ends the talk-back the unit hears and leaves the subject's topics at the broker.
    void disposeEndsEverything()
    {
        startUnit("unit-1", "s1");
        QTRY_VERIFY_WITH_TIMEOUT(connectedTo("s1", "unit-1"), kConnectMs);
        QVERIFY(session("s1").startTalking(true));
        QTRY_VERIFY_WITH_TIMEOUT(talkback(unit("unit-1")).second > 50, kConnectMs);

        session("s1").dispose();
        QTRY_VERIFY_WITH_TIMEOUT(!m_provider->subscribedTopics().contains(statusTopic("s1", "battery")), kConnectMs);
        QVERIFY(m_provider->subscribedTopics().contains(statusTopic("s2", "battery")));
        // Talk-back stops reaching the unit (the last report may still count what was in flight).
        QTest::qWait(1500);
        const int settled = talkback(unit("unit-1")).second;
        QTest::qWait(2000);
        QCOMPARE(talkback(unit("unit-1")).second, settled);
    }

    // Twenty rebindings leave no listener behind, and the session ends connected again.
    void rebindingKeepsNoListenersBehind()
    {
        startUnit("unit-1", "s1");
        QTRY_VERIFY_WITH_TIMEOUT(connectedTo("s1", "unit-1"), kConnectMs);
        const int listeners = session("s1").subscriptionCount();
        for (int i = 0; i < 20; ++i) {
            session("s1").stopPeerConnection();
            session("s1").initiatePeerConnection(QStringLiteral("unit-1"));
        }
        QCOMPARE(session("s1").subscriptionCount(), listeners);
        QTRY_VERIFY_WITH_TIMEOUT(connectedTo("s1", "unit-1"), kConnectMs);
    }

    // With the broker gone a control is not sent: the value goes back and the screen is told. Last,
    // because it stops the broker.
    void untakenControlComesBack()
    {
        startUnit("unit-1", "s1");
        QTRY_VERIFY_WITH_TIMEOUT(connectedTo("s1", "unit-1"), kConnectMs);
        session("s1").updateTorch(40);
        QVERIFY(unit("unit-1").waitFor(control("torch", { { "value", 40 } })));
        QSignalSpy notSent(&session("s1"), &MasterSubject::controlNotSent);
        m_broker.stop();
        QTRY_VERIFY_WITH_TIMEOUT(m_provider->connectionState() != BrokerConnectionState::connected, kConnectMs);
        session("s1").updateTorch(80);
        QCOMPARE(session("s1").torchBrightnessValue(), 40);
        QCOMPARE(notSent.count(), 1);
        QCOMPARE(notSent.first().first().toString(), QStringLiteral("torch"));
        QString error;
        QVERIFY2(m_broker.start(&error), qPrintable(error));
    }
};

QTEST_MAIN(SubjectSessionUnitsTest)
#include "SubjectSessionUnitsTest.moc"
