// How fast a subject session brings the child's sound and picture, next to the bare peer connection
// with the same camera unit in the same run.
//
// - sessionFirstAudio: from setSettings of a new session to the first remote audio buffer
//   (iteration time). It includes what the bare connection skips: the session's subscriptions, the
//   wait for the unit's next status (the unit reports its sound level about once a second, and a
//   session binds on a status from the unit discovery names), and the replayed "audio" control.
//   Counter firstFrameAfterWatchMs: from startWatchingVideo(true), once sound flows, to the first
//   remote picture of the unit's camera (the "video" control, the unit's switch from black frames,
//   decoding); pictures are told from black frames by the time the unit stamps into them.
// - peerFirstAudio: PeerConnection::make to the first audio buffer with the unit already sending
//   (iteration time); counter firstFrameMs: to the first stamped picture.
#include "CameraUnitProcess.h"
#include "MosquittoProcess.h"
#include "StampedFrame.h"
#include "TestMedia.h"

#include "backend/storage/FileSecretStore.h"
#include "backend/storage/PreferenceStore.h"
#include "core/ServiceRegistry.h"
#include "discovery/DeviceDiscovererImpl.h"
#include "features/monitoring/MasterSubject.h"
#include "media/PeerConnection.h"
#include "messaging/Messenger.h"
#include "messaging/MqttProviderImpl.h"
#include "messaging/RtcMessage.h"
#include "messaging/model/EnableData.h"

#include <gst/gst.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

namespace {

constexpr int kWaitMs = 30000;
const QString kStation = QStringLiteral("a-station");
const QString kUnit = QStringLiteral("m-unit");
const QString kGroup = QStringLiteral("g1");
const QString kSubject = QStringLiteral("s1");

// mosquitto over TLS, one camera unit of subject s1, the station's broker connection and discovery.
class SessionRig {
public:
    static SessionRig& instance()
    {
        if (!slot())
            slot().reset(new SessionRig);
        return *slot();
    }
    static void release() { slot().reset(); }
    bool ready() const { return m_ready; }

    std::unique_ptr<MasterSubject> newSession()
    {
        auto session = std::make_unique<MasterSubject>(
            m_preferences, [provider = m_provider](const MqttSettings& settings) { return Messenger::make(settings, provider); });
        session->deviceIdForSubject = [discoverer = m_discoverer](const QString& id) -> std::optional<QString> {
            const auto unit = discoverer->getSlaveDevice(id);
            return unit ? std::optional(unit->deviceId) : std::nullopt;
        };
        return session;
    }
    MqttSettings sessionSettings() const { return m_broker.settingsFor(kStation, kGroup, kSubject); }

    std::shared_ptr<PeerConnection> connect(VideoRenderer* local, VideoRenderer* remote)
    {
        auto connection = PeerConnection::make(m_messenger, {}, kStation, kUnit, local, remote);
        m_current = connection.get();
        return connection;
    }

    // The unit sends (or stops sending) its picture and sound.
    void unitMedia(bool video, bool audio)
    {
        control("video", video);
        control("audio", audio);
        QTest::qWait(300);
    }
    // The unit forgets the station's connection, as when the station leaves, so the next one is new.
    void forget()
    {
        m_current = nullptr;
        const Message envelope { kStation, QDateTime::currentMSecsSinceEpoch(), QStringLiteral("rtc"), QStringLiteral("bye") };
        m_provider->publish(QStringLiteral("wimsy3/g1/rtc/") + kUnit, envelope, std::nullopt);
        m_unit->waitFor(CameraUnitProcess::named("peerClosed"), kWaitMs);
        QTest::qWait(300);
    }

private:
    static std::unique_ptr<SessionRig>& slot()
    {
        static std::unique_ptr<SessionRig> rig;
        return rig;
    }

    SessionRig()
    {
        TestMedia::use();
        QString error;
        if (!m_broker.start(&error)) {
            qWarning("no broker: %s", qPrintable(error));
            return;
        }
        qputenv("WIMSY_CA_FILE", m_broker.caFile().toLocal8Bit());
        m_preferences = std::make_shared<PreferenceStore>(m_dir.filePath(QStringLiteral("settings.ini")),
            std::make_shared<FileSecretStore>(m_dir.filePath(QStringLiteral("secrets.json"))));
        m_unit = std::make_unique<CameraUnitProcess>(CameraUnitProcess::argumentsFor(m_broker, kGroup, kUnit, { kSubject }));
        if (!m_unit->waitForEvent("ready")) {
            qWarning("the camera unit did not start (WIMSY_BUILD_DIR=%s)", qgetenv("WIMSY_BUILD_DIR").constData());
            return;
        }
        m_provider = std::make_shared<MqttProviderImpl>();
        m_discoverer = std::make_shared<DeviceDiscovererImpl>([provider = m_provider] { return provider; });
        m_discoverer->setSettings(m_broker.settingsFor(kStation, kGroup));
        m_messenger = Messenger::make(m_broker.settingsFor(kStation, kGroup), m_provider);
        m_messenger->subscribe(CoreMessageType::rtc, &m_subscriber, [this](const std::shared_ptr<const BaseMessage>& message) {
            if (const auto rtc = std::dynamic_pointer_cast<const RtcMessage>(message); rtc && m_current)
                m_current->messageReceived(*rtc);
        });
        m_ready = QTest::qWaitFor([&] { return m_discoverer->getSlaveDevice(kSubject).has_value(); }, kWaitMs);
    }
    void control(const char* subtype, bool enable)
    {
        const Message envelope { kStation, QDateTime::currentMSecsSinceEpoch(), QStringLiteral("control"),
            QString::fromLatin1(subtype) };
        m_provider->publish(QStringLiteral("wimsy3/g1/s1/control/") + QString::fromLatin1(subtype), envelope,
            EnableData { enable }.toJson());
    }

    QTemporaryDir m_dir;
    MosquittoProcess m_broker;
    std::unique_ptr<CameraUnitProcess> m_unit;
    std::shared_ptr<MqttProviderImpl> m_provider;
    std::shared_ptr<DeviceDiscovererImpl> m_discoverer;
    std::shared_ptr<Messenger> m_messenger;
    std::shared_ptr<PreferenceStore> m_preferences;
    PeerConnection* m_current = nullptr;
    QObject m_subscriber;
    bool m_ready = false;
};

void sessionFirstAudio(benchmark::State& state)
{
    SessionRig& rig = SessionRig::instance();
    if (!rig.ready()) {
        state.SkipWithError("no broker or camera unit");
        return;
    }
    double frameMs = 0;
    for (auto _ : state) {
        rig.unitMedia(false, false);
        auto session = rig.newSession();
        QElapsedTimer clock;
        clock.start();
        session->setSettings(rig.sessionSettings());
        if (!QTest::qWaitFor([&] { return session->remoteAudioBuffers() > 0; }, kWaitMs)) {
            state.SkipWithError("no sound");
            break;
        }
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        // The unit sends black frames until its video is on: the first stamped picture counts.
        qint64 pictureAt = -1;
        QObject::connect(session->remoteRenderer(), &VideoRenderer::frameRendered, [&] {
            if (pictureAt < 0 && stampOf(session->remoteRenderer()->lastFrame()))
                pictureAt = clock.nsecsElapsed();
        });
        clock.restart();
        session->startWatchingVideo(true);
        if (!QTest::qWaitFor([&] { return pictureAt >= 0; }, kWaitMs)) {
            state.SkipWithError("no picture");
            break;
        }
        frameMs += pictureAt / 1e6;
        session->dispose();
        rig.forget();
    }
    state.counters["firstFrameAfterWatchMs"] = benchmark::Counter(frameMs, benchmark::Counter::kAvgIterations);
}

void peerFirstAudio(benchmark::State& state)
{
    SessionRig& rig = SessionRig::instance();
    if (!rig.ready()) {
        state.SkipWithError("no broker or camera unit");
        return;
    }
    double frameMs = 0;
    rig.unitMedia(true, true);
    for (auto _ : state) {
        VideoRenderer local;
        VideoRenderer remote;
        QElapsedTimer clock;
        clock.start();
        auto connection = rig.connect(&local, &remote);
        qint64 audioAt = -1;
        qint64 pictureAt = -1;
        QObject::connect(connection.get(), &PeerConnection::remoteAudioBufferReceived, [&] {
            if (audioAt < 0)
                audioAt = clock.nsecsElapsed();
        });
        QObject::connect(&remote, &VideoRenderer::frameRendered, [&] {
            if (pictureAt < 0 && stampOf(remote.lastFrame()))
                pictureAt = clock.nsecsElapsed();
        });
        if (!QTest::qWaitFor([&] { return audioAt >= 0 && pictureAt >= 0; }, kWaitMs)) {
            state.SkipWithError("no sound or picture");
            break;
        }
        state.SetIterationTime(audioAt / 1e9);
        frameMs += pictureAt / 1e6;
        connection->stop();
        rig.forget();
    }
    state.counters["firstFrameMs"] = benchmark::Counter(frameMs, benchmark::Counter::kAvgIterations);
}

} // namespace

BENCHMARK(sessionFirstAudio)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(peerFirstAudio)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    gst_init(nullptr, nullptr);
    ServiceRegistry::instance().reset();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SessionRig::release();
    return 0;
}
