// How fast the station's PeerConnection shows a camera unit and what receiving costs it, next to the
// floor of the engine itself: two bare webrtcbin elements connected in one process.
//
// - firstFrame / bareFirstFrame: from making the connection to the first decoded remote picture
//   (iteration time) and to the first remote audio buffer (counter firstAudioMs).
// - talkBackPicture: from switching the station's picture on to the unit decoding it (iteration time).
// - receivingCpu / bareReceivingCpu: process CPU time per wall second (percent of one core) over
//   10 s of one 640x360 30 fps VP8 picture with Opus sound. The station runs in this process and the
//   unit in its own, so receivingCpu is the station's alone (the silence and black frames it sends
//   while the parent neither talks nor shows a picture included, as in use). Likewise the bare
//   receiver runs here and its sender in a child process (this program with --bare-sender).
#include "CameraUnitProcess.h"
#include "LogCapture.h"
#include "MosquittoProcess.h"
#include "TestMedia.h"
#include "BarePair.h"
#include "BareReceiver.h"
#include "BareSender.h"
#include "RatioReporter.h"

#include "core/ServiceRegistry.h"
#include "media/MediaWarmUp.h"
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
#include <cstdio>
#include <cstring>
#include <optional>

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
    const LogCapture& log() const { return m_log; }
    // Waits for one more event of the unit that matches than it had reported so far.
    bool waitForAnotherUnitEvent(const CameraUnitProcess::Predicate& predicate)
    {
        const int before = m_unit->count(predicate);
        return QTest::qWaitFor([&] { return m_unit->count(predicate) > before; }, kWaitMs);
    }

    std::shared_ptr<PeerConnection> connect(VideoRenderer* local, VideoRenderer* remote)
    {
        return PeerConnection::make(m_messenger, {}, kStation, kUnit, local, remote);
    }
    // A connection that gets the rtc messages and shows 30 pictures of the unit; null (forgotten)
    // when they do not come.
    std::shared_ptr<PeerConnection> connectAndWatch(VideoRenderer* local, VideoRenderer* remote)
    {
        auto connection = connect(local, remote);
        m_current = connection.get();
        if (QTest::qWaitFor([&] { return remote->frameCount() >= 30; }, kWaitMs))
            return connection;
        m_current = nullptr;
        forget(connection);
        return nullptr;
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
    // First: it must be the logger before anything logs.
    LogCapture m_log;
    MosquittoProcess m_broker;
    std::unique_ptr<CameraUnitProcess> m_unit;
    std::shared_ptr<MqttProviderImpl> m_provider;
    std::shared_ptr<Messenger> m_messenger;
    QObject m_subscriber;
    bool m_ready = false;
};

// One connection from its making to the unit's first picture and sound, then the unit forgets it.
struct FirstMedia {
    qint64 madeAt = 0; // ms since the epoch
    qint64 pictureMs = 0;
    qint64 soundMs = 0;
};
std::optional<FirstMedia> firstMedia(StationRig& rig)
{
    VideoRenderer local;
    VideoRenderer remote;
    QElapsedTimer clock;
    clock.start();
    FirstMedia first;
    first.madeAt = QDateTime::currentMSecsSinceEpoch();
    auto connection = rig.connect(&local, &remote);
    rig.m_current = connection.get();
    qint64 frameAt = -1;
    qint64 audioAt = -1;
    QObject::connect(&remote, &VideoRenderer::frameRendered, [&] {
        if (frameAt < 0)
            frameAt = clock.elapsed();
    });
    QObject::connect(connection.get(), &PeerConnection::remoteAudioBufferReceived, [&] {
        if (audioAt < 0)
            audioAt = clock.elapsed();
    });
    const bool arrived = QTest::qWaitFor([&] { return frameAt >= 0 && audioAt >= 0; }, kWaitMs);
    rig.m_current = nullptr;
    rig.forget(connection);
    if (!arrived)
        return std::nullopt;
    first.pictureMs = frameAt;
    first.soundMs = audioAt;
    return first;
}

void firstFrame(benchmark::State& state)
{
    StationRig& rig = StationRig::instance();
    if (!rig.ready()) {
        state.SkipWithError("no broker or camera unit");
        return;
    }
    double audioMs = 0;
    // When each connection was made and how long its first picture took (ms).
    QList<std::pair<qint64, qint64>> timelines;
    // The unit's first connection after its start builds the unit's own engine and certificate (a
    // phone's cost, paid once after it starts): it runs untimed, its time is printed. The bare pair
    // likewise runs in a process whose engine is warm.
    const auto untimed = firstMedia(rig);
    if (!untimed) {
        state.SkipWithError("no picture or no sound");
        return;
    }
    timelines.append({untimed->madeAt, untimed->pictureMs});
    std::fprintf(stderr, "station, untimed first connection: first picture after %lld ms\n", untimed->pictureMs);
    for (auto _ : state) {
        const auto first = firstMedia(rig);
        if (!first) {
            state.SkipWithError("no picture or no sound");
            break;
        }
        state.SetIterationTime(first->pictureMs / 1e3);
        audioMs += double(first->soundMs);
        timelines.append({first->madeAt, first->pictureMs});
        std::fprintf(stderr, "station: first picture after %lld ms, first sound after %lld ms\n", first->pictureMs,
            first->soundMs);
    }
    state.counters["firstAudioMs"] = benchmark::Counter(audioMs, benchmark::Counter::kAvgIterations);
    // Where the time went, in the untimed first connection and the last timed one: the station's log
    // lines from making the connection to its first picture, each with its time since the making.
    for (const auto& [name, timeline] :
        {std::pair{"untimed first connection", timelines.first()}, std::pair{"last iteration", timelines.last()}}) {
        const auto [madeAt, frameAtMs] = timeline;
        std::fprintf(stderr, "First picture of the %s, the station's log from the making (ms):\n", name);
        for (const LogEntity& record : rig.log().records()) {
            const qint64 at = record.timestamp - madeAt;
            if (at >= 0 && at <= frameAtMs)
                std::fprintf(stderr, "  +%4lld  %s\n", at, qPrintable(record.message.left(110)));
        }
        std::fprintf(stderr, "  +%4lld  (first remote picture)\n", frameAtMs);
    }
}

// Talk-back with the parent's picture: from switching the station's picture on to the unit decoding a
// picture that is not the black stand-in (the station's camera is a test picture with a white ball).
void talkBackPicture(benchmark::State& state)
{
    StationRig& rig = StationRig::instance();
    if (!rig.ready()) {
        state.SkipWithError("no broker or camera unit");
        return;
    }
    VideoRenderer local;
    VideoRenderer remote;
    auto connection = rig.connectAndWatch(&local, &remote);
    if (!connection) {
        state.SkipWithError("no picture");
        return;
    }
    const auto showing = [](bool picture) {
        return [picture](const CameraUnitProcess::Event& event) {
            return event.value("event", "") == "talkbackPicture" && event.value("showing", !picture) == picture;
        };
    };
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        connection->setSendingVideoEnabled(true);
        if (!rig.waitForAnotherUnitEvent(showing(true))) {
            state.SkipWithError("the unit never showed the station's picture");
            break;
        }
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        connection->setSendingVideoEnabled(false);
        if (!rig.waitForAnotherUnitEvent(showing(false))) {
            state.SkipWithError("the unit kept showing the station's picture");
            break;
        }
        QTest::qWait(500);
    }
    rig.m_current = nullptr;
    rig.forget(connection);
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
        auto connection = rig.connectAndWatch(&local, &remote);
        if (!connection) {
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
        std::fprintf(stderr, "bare pair: first picture after %lld ms, first sound after %lld ms\n",
            frameAt / 1000000, audioAt / 1000000);
        state.SetIterationTime(frameAt / 1e9);
        audioMs += audioAt / 1e6;
    }
    state.counters["firstAudioMs"] = benchmark::Counter(audioMs, benchmark::Counter::kAvgIterations);
}

// The floor of receiving: the bare receiver here, its sender in a process of its own.
void bareReceivingCpu(benchmark::State& state)
{
    for (auto _ : state) {
        BareReceiver receiver;
        if (!QTest::qWaitFor([&] { return receiver.videoFrames >= 30; }, kWaitMs)) {
            state.SkipWithError("no picture");
            break;
        }
        const int framesBefore = receiver.videoFrames;
        state.counters["cpuPercent"] = cpuPercentOver(kCpuWindowMs);
        state.counters["framesPerSecond"] = (receiver.videoFrames - framesBefore) * 1000.0 / kCpuWindowMs;
    }
}

} // namespace

BENCHMARK(firstFrame)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(bareFirstFrame)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(talkBackPicture)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
// One 10 s window of a busy machine moves a CPU figure a lot: each CPU row is measured three times
// and the ratio takes the medians.
BENCHMARK(receivingCpu)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(bareReceivingCpu)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--bare-sender") == 0) {
        gst_init(nullptr, nullptr);
        return BareSender::run();
    }
    QCoreApplication application(argc, argv);
    gst_init(nullptr, nullptr);
    // What the station's program does in the background from its start: long done when a parent
    // picks a child.
    MediaWarmUp::run();
    ServiceRegistry::instance().reset();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double station = reporter.times["firstFrame/iterations:5/manual_time"];
    const double bare = reporter.times["bareFirstFrame/iterations:5/manual_time"];
    if (station > 0 && bare > 0) {
        const double stationAudio = reporter.counter("firstFrame/iterations:5/manual_time", "firstAudioMs");
        const double bareAudio = reporter.counter("bareFirstFrame/iterations:5/manual_time", "firstAudioMs");
        std::printf("\nFirst picture: %.2f times the bare pair (%.0f ms vs %.0f ms); first sound: %.2f times "
                    "(%.0f ms vs %.0f ms).\n",
            station / bare, station, bare, bareAudio > 0 ? stationAudio / bareAudio : 0.0, stationAudio, bareAudio);
    }
    const double receiving = reporter.counter("receivingCpu/iterations:1/repeats:3_median", "cpuPercent");
    const double bareFloor = reporter.counter("bareReceivingCpu/iterations:1/repeats:3_median", "cpuPercent");
    if (receiving > 0 && bareFloor > 0)
        std::printf("Receiving one 640x360 30 fps stream: %.2f times the bare receiver (medians of 3: %.1f %% vs "
                    "%.1f %% of a core).\n",
            receiving / bareFloor, receiving, bareFloor);
    benchmark::Shutdown();
    StationRig::release();
    return 0;
}
