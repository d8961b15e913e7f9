// How fast the station's PeerConnection shows a camera unit and what receiving costs it, next to the
// floor of the engine itself: two bare webrtcbin elements connected in one process.
//
// - firstFrame / bareFirstFrame: from making the connection to the first decoded remote picture
//   (iteration time) and to the first remote audio buffer (counter firstAudioMs).
// - receivingCpu / bareReceivingCpu / bareSendingCpu: process CPU time per wall second (percent of
//   one core) over 10 s of one 640x360 30 fps VP8 picture with Opus sound. The station runs in this
//   process and the unit in its own, so receivingCpu is the station's alone (its own muted
//   microphone and black picture included, as in use). The bare pair runs sender and receiver here,
//   so the receiver's floor is bareReceivingCpu minus bareSendingCpu (the sender alone).
#include "CameraUnitProcess.h"
#include "MosquittoProcess.h"
#include "TestMedia.h"
#include "BarePair.h"

#include "core/ServiceRegistry.h"
#include "media/PeerConnection.h"
#include "media/VideoRenderer.h"
#include "media/WebRtcBin.h"
#include "messaging/Messenger.h"
#include "messaging/model/EnableData.h"
#include "messaging/MqttProviderImpl.h"
#include "messaging/RtcMessage.h"

#include <gst/gst.h>
#include <gst/webrtc/webrtc.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTest>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <atomic>

namespace {

constexpr int kWaitMs = 30000;
constexpr int kCpuWindowMs = 10000;
const QString kStation = QStringLiteral("a-station");
const QString kUnit = QStringLiteral("m-unit");

double processCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Percent of one core this process used over the window, while the event loop runs.
double cpuPercentOver(int windowMs)
{
    const double before = processCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QTest::qWait(windowMs);
    return 100.0 * (processCpuSeconds() - before) / (wall.nsecsElapsed() / 1e9);
}

// mosquitto over TLS, one camera unit sending its picture and tone, and the station's broker
// connection: set up once for every station benchmark.
class StationRig {
public:
    // Made on first use; `release` ends it while the event loop still exists.
    static StationRig& instance()
    {
        if (!slot())
            slot().reset(new StationRig);
        return *slot();
    }
    static void release() { slot().reset(); }
    bool ready() const { return m_ready; }

    std::shared_ptr<PeerConnection> connect(VideoRenderer* local, VideoRenderer* remote)
    {
        return PeerConnection::make(m_messenger, {}, kStation, kUnit, local, remote);
    }
    // The unit forgets the station's connection, as when the station leaves, so the next one is new.
    void forget(std::shared_ptr<PeerConnection>& connection)
    {
        connection->stop();
        connection.reset();
        publish(QStringLiteral("wimsy3/g1/rtc/") + kUnit, QStringLiteral("rtc"), QStringLiteral("bye"), std::nullopt);
        m_unit->waitFor(CameraUnitProcess::named("peerClosed"), kWaitMs);
        m_unit->events();
        QTest::qWait(200);
    }

private:
    static std::unique_ptr<StationRig>& slot()
    {
        static std::unique_ptr<StationRig> rig;
        return rig;
    }

    StationRig()
    {
        TestMedia::use();
        QString error;
        if (!m_broker.start(&error)) {
            qWarning("no broker: %s", qPrintable(error));
            return;
        }
        qputenv("WIMSY_CA_FILE", m_broker.caFile().toLocal8Bit());
        m_unit = std::make_unique<CameraUnitProcess>(QStringList { QStringLiteral("--broker"),
            QStringLiteral("mqtts://localhost:%1").arg(m_broker.port()), QStringLiteral("--ca-file"),
            m_broker.caFile(), QStringLiteral("--user"), m_broker.user(), QStringLiteral("--password"),
            m_broker.password(), QStringLiteral("--group"), QStringLiteral("g1"), QStringLiteral("--device-id"), kUnit,
            QStringLiteral("--subject"), QStringLiteral("s1"), QStringLiteral("--synthetic-audio"),
            QStringLiteral("--ice-address"), QStringLiteral("127.0.0.1") });
        if (!m_unit->waitForEvent("ready")) {
            qWarning("the camera unit did not start (WIMSY_BUILD_DIR=%s)", qgetenv("WIMSY_BUILD_DIR").constData());
            return;
        }
        const MqttSettings settings = m_broker.settingsFor(kStation, QStringLiteral("g1"));
        m_provider = std::make_shared<MqttProviderImpl>();
        m_messenger = Messenger::make(settings, m_provider);
        m_messenger->subscribe(CoreMessageType::rtc, &m_subscriber, [this](const std::shared_ptr<const BaseMessage>& message) {
            if (const auto rtc = std::dynamic_pointer_cast<const RtcMessage>(message); rtc && m_current)
                m_current->messageReceived(*rtc);
        });
        if (!QTest::qWaitFor(
                [&] { return m_provider->subscribedTopics().contains(QStringLiteral("wimsy3/g1/rtc/") + kStation); },
                kWaitMs))
            return;
        // The unit sends its picture and its sound from now on.
        for (const char* subtype : { "video", "audio" })
            publish(QStringLiteral("wimsy3/g1/s1/control/") + QString::fromLatin1(subtype), QStringLiteral("control"),
                QString::fromLatin1(subtype), EnableData { true }.toJson());
        m_ready = m_unit->waitFor(
            [](const CameraUnitProcess::Event& event) {
                return event.value("event", "") == "applied" && event.value("subtype", "") == "audio";
            },
            kWaitMs);
    }

    void publish(const QString& topic, const QString& type, const QString& subtype, const std::optional<QString>& data)
    {
        m_provider->publish(topic, Message { kStation, QDateTime::currentMSecsSinceEpoch(), type, subtype }, data);
    }

public:
    // The connection that gets the rtc messages.
    PeerConnection* m_current = nullptr;

private:
    MosquittoProcess m_broker;
    std::unique_ptr<CameraUnitProcess> m_unit;
    std::shared_ptr<MqttProviderImpl> m_provider;
    std::shared_ptr<Messenger> m_messenger;
    QObject m_subscriber;
    bool m_ready = false;
};

void firstFrame(benchmark::State& state)
{
    StationRig& rig = StationRig::instance();
    if (!rig.ready()) {
        state.SkipWithError("no broker or camera unit");
        return;
    }
    double audioMs = 0;
    for (auto _ : state) {
        VideoRenderer local;
        VideoRenderer remote;
        QElapsedTimer clock;
        clock.start();
        auto connection = rig.connect(&local, &remote);
        rig.m_current = connection.get();
        qint64 frameAt = -1;
        qint64 audioAt = -1;
        QObject::connect(&remote, &VideoRenderer::frameRendered, [&] {
            if (frameAt < 0)
                frameAt = clock.nsecsElapsed();
        });
        QObject::connect(connection.get(), &PeerConnection::remoteAudioBufferReceived, [&] {
            if (audioAt < 0)
                audioAt = clock.nsecsElapsed();
        });
        if (!QTest::qWaitFor([&] { return frameAt >= 0 && audioAt >= 0; }, kWaitMs)) {
            state.SkipWithError("no picture or no sound");
            break;
        }
        state.SetIterationTime(frameAt / 1e9);
        audioMs += audioAt / 1e6;
        rig.m_current = nullptr;
        rig.forget(connection);
    }
    state.counters["firstAudioMs"] = benchmark::Counter(audioMs, benchmark::Counter::kAvgIterations);
}

void receivingCpu(benchmark::State& state)
{
    StationRig& rig = StationRig::instance();
    if (!rig.ready()) {
        state.SkipWithError("no broker or camera unit");
        return;
    }
    for (auto _ : state) {
        VideoRenderer local;
        VideoRenderer remote;
        auto connection = rig.connect(&local, &remote);
        rig.m_current = connection.get();
        if (!QTest::qWaitFor([&] { return remote.frameCount() >= 30; }, kWaitMs)) {
            state.SkipWithError("no picture");
            break;
        }
        const int framesBefore = remote.frameCount();
        state.counters["cpuPercent"] = cpuPercentOver(kCpuWindowMs);
        state.counters["framesPerSecond"] = (remote.frameCount() - framesBefore) * 1000.0 / kCpuWindowMs;
        rig.m_current = nullptr;
        rig.forget(connection);
    }
}

void bareFirstFrame(benchmark::State& state)
{
    double audioMs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        BarePair pair(true);
        qint64 frameAt = -1;
        qint64 audioAt = -1;
        const bool arrived = QTest::qWaitFor(
            [&] {
                if (frameAt < 0 && pair.videoFrames > 0)
                    frameAt = clock.nsecsElapsed();
                if (audioAt < 0 && pair.audioBuffers > 0)
                    audioAt = clock.nsecsElapsed();
                return frameAt >= 0 && audioAt >= 0;
            },
            kWaitMs);
        if (!arrived) {
            state.SkipWithError("no picture or no sound");
            break;
        }
        state.SetIterationTime(frameAt / 1e9);
        audioMs += audioAt / 1e6;
    }
    state.counters["firstAudioMs"] = benchmark::Counter(audioMs, benchmark::Counter::kAvgIterations);
}

void bareCpu(benchmark::State& state, bool receive)
{
    for (auto _ : state) {
        BarePair pair(receive);
        if (receive && !QTest::qWaitFor([&] { return pair.videoFrames >= 30; }, kWaitMs)) {
            state.SkipWithError("no picture");
            break;
        }
        if (!receive)
            QTest::qWait(1000);
        const int framesBefore = pair.videoFrames;
        state.counters["cpuPercent"] = cpuPercentOver(kCpuWindowMs);
        if (receive)
            state.counters["framesPerSecond"] = (pair.videoFrames - framesBefore) * 1000.0 / kCpuWindowMs;
    }
}
void bareReceivingCpu(benchmark::State& state)
{
    bareCpu(state, true);
}
void bareSendingCpu(benchmark::State& state)
{
    bareCpu(state, false);
}

} // namespace

BENCHMARK(firstFrame)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(bareFirstFrame)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(receivingCpu)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(bareReceivingCpu)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(bareSendingCpu)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    gst_init(nullptr, nullptr);
    ServiceRegistry::instance().reset();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    StationRig::release();
    return 0;
}
