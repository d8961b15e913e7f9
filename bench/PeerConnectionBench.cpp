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

// --- two bare webrtcbin elements ---------------------------------------------------------------

// A sender and a receiver webrtcbin in one pipeline, signalled directly; the receiver decodes into
// fakesinks. With `receive` false the sender's media run into a fakesink instead: the encoding alone.
class BarePair {
public:
    explicit BarePair(bool receive)
    {
        const char* media = "videotestsrc is-live=true pattern=ball ! video/x-raw,width=640,height=360,framerate=30/1 "
                            "! videoconvert ! queue ! vp8enc deadline=1 cpu-used=8 target-bitrate=800000 "
                            "keyframe-max-dist=60 error-resilient=partitions ! rtpvp8pay pt=96 "
                            "! application/x-rtp,media=video,encoding-name=VP8,payload=96,clock-rate=90000 ! %1 "
                            "audiotestsrc is-live=true wave=sine freq=440 ! audioconvert ! audioresample ! queue "
                            "! opusenc ! rtpopuspay pt=111 "
                            "! application/x-rtp,media=audio,encoding-name=OPUS,payload=111,clock-rate=48000 ! %2";
        const QString description = receive
            ? QString::fromLatin1(media).arg(QStringLiteral("sender."), QStringLiteral("sender."))
                + QStringLiteral(" webrtcbin name=sender bundle-policy=max-bundle"
                                 " webrtcbin name=receiver bundle-policy=max-bundle")
            : QString::fromLatin1(media).arg(QStringLiteral("fakesink sync=false"), QStringLiteral("fakesink sync=false"));
        m_pipeline = gst_parse_launch(description.toUtf8().constData(), nullptr);
        if (!receive) {
            gst_element_set_state(m_pipeline, GST_STATE_PLAYING);
            return;
        }
        m_sender = gst_bin_get_by_name(GST_BIN(m_pipeline), "sender");
        m_receiver = gst_bin_get_by_name(GST_BIN(m_pipeline), "receiver");
        for (GstElement* webrtc : { m_sender, m_receiver }) {
            GObject* agent = nullptr;
            g_object_get(webrtc, "ice-agent", &agent, nullptr);
            gboolean added = FALSE;
            g_signal_emit_by_name(agent, "add-local-ip-address", "127.0.0.1", &added);
            g_object_unref(agent);
        }
        g_signal_connect(m_sender, "on-ice-candidate", G_CALLBACK(&BarePair::relayCandidate), m_receiver);
        g_signal_connect(m_receiver, "on-ice-candidate", G_CALLBACK(&BarePair::relayCandidate), m_sender);
        g_signal_connect(m_receiver, "pad-added", G_CALLBACK(&BarePair::decode), this);
        gst_element_set_state(m_pipeline, GST_STATE_PLAYING);
        GstWebRTCSessionDescription* offer = call(m_sender, "create-offer", "offer");
        apply(m_sender, "set-local-description", offer);
        apply(m_receiver, "set-remote-description", offer);
        GstWebRTCSessionDescription* answer = call(m_receiver, "create-answer", "answer");
        apply(m_receiver, "set-local-description", answer);
        apply(m_sender, "set-remote-description", answer);
        gst_webrtc_session_description_free(offer);
        gst_webrtc_session_description_free(answer);
    }
    ~BarePair()
    {
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        for (GstElement* element : { m_sender, m_receiver }) {
            if (element)
                gst_object_unref(element);
        }
        gst_object_unref(m_pipeline);
    }

    std::atomic<int> videoFrames { 0 };
    std::atomic<int> audioBuffers { 0 };

private:
    static GstWebRTCSessionDescription* call(GstElement* webrtc, const char* signal, const char* field)
    {
        GstPromise* promise = gst_promise_new();
        g_signal_emit_by_name(webrtc, signal, nullptr, promise);
        gst_promise_wait(promise);
        GstWebRTCSessionDescription* description = nullptr;
        gst_structure_get(gst_promise_get_reply(promise), field, GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &description,
            nullptr);
        gst_promise_unref(promise);
        return description;
    }
    static void apply(GstElement* webrtc, const char* signal, GstWebRTCSessionDescription* description)
    {
        GstPromise* promise = gst_promise_new();
        g_signal_emit_by_name(webrtc, signal, description, promise);
        gst_promise_wait(promise);
        gst_promise_unref(promise);
    }
    static void relayCandidate(GstElement*, guint mLineIndex, gchar* candidate, gpointer other)
    {
        g_signal_emit_by_name(static_cast<GstElement*>(other), "add-ice-candidate", mLineIndex, candidate);
    }
    static void decode(GstElement* receiver, GstPad* pad, gpointer self)
    {
        if (GST_PAD_DIRECTION(pad) == GST_PAD_SRC)
            WebRtcBin::decodeIncomingPad(receiver, pad, &BarePair::count, self);
    }
    static void count(GstElement* decodebin, GstPad* pad, void* self)
    {
        const bool video = WebRtcBin::mediaTypeOf(pad).startsWith(QLatin1String("video"));
        GstElement* sink = gst_element_factory_make("fakesink", nullptr);
        g_object_set(sink, "sync", FALSE, "async", FALSE, nullptr);
        GstPad* sinkPad = gst_element_get_static_pad(sink, "sink");
        gst_pad_add_probe(sinkPad, GST_PAD_PROBE_TYPE_BUFFER, video ? &BarePair::countVideo : &BarePair::countAudio,
            self, nullptr);
        gst_object_unref(sinkPad);
        WebRtcBin::attachBranch(decodebin, pad, sink);
    }
    static GstPadProbeReturn countVideo(GstPad*, GstPadProbeInfo*, gpointer self)
    {
        ++static_cast<BarePair*>(self)->videoFrames;
        return GST_PAD_PROBE_OK;
    }
    static GstPadProbeReturn countAudio(GstPad*, GstPadProbeInfo*, gpointer self)
    {
        ++static_cast<BarePair*>(self)->audioBuffers;
        return GST_PAD_PROBE_OK;
    }

    GstElement* m_pipeline = nullptr;
    GstElement* m_sender = nullptr;
    GstElement* m_receiver = nullptr;
};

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
